# Lists the sections and keys of an INI file as an independent reader sees
# them: one "section<TAB>key" line per key, in file order.
import configparser
import sys

parser = configparser.ConfigParser(strict=False, interpolation=None, delimiters=("=",), allow_no_value=True)
parser.optionxform = str
with open(sys.argv[1], encoding="latin-1") as f:
    parser.read_file(f)
for section in parser.sections():
    for key in parser[section]:
        print(f"{section}\t{key}")
