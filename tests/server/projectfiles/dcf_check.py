# Checks a CANopen device configuration file (EDS/DCF text, CiA 306) on its
# own terms, without knowing how it was written:
#
#   python3 dcf_check.py FILE          prints "OK", or one line per problem
#   python3 dcf_check.py --dump FILE   prints "section<TAB>key<TAB>value" lines
#
# The file is read strictly: a section or a key given twice is an error.
# The rules come from CiA 306 (sections, object lists, sub-objects) and from
# the data-type table of CiA 301. A few forms of the files this suite writes
# are accepted by name although the standard spells them otherwise; each is
# marked "accepted form" below.
import configparser
import re
import sys

# CiA 301 static data types: code -> (signed, bits), or the kind of value.
INTEGER_TYPES = {
    0x0001: (False, 1),   # BOOLEAN
    0x0002: (True, 8),    # INTEGER8
    0x0003: (True, 16),   # INTEGER16
    0x0004: (True, 32),   # INTEGER32
    0x0005: (False, 8),   # UNSIGNED8
    0x0006: (False, 16),  # UNSIGNED16
    0x0007: (False, 32),  # UNSIGNED32
    0x0010: (True, 24),   # INTEGER24
    0x0012: (True, 40),   # INTEGER40
    0x0013: (True, 48),   # INTEGER48
    0x0014: (True, 56),   # INTEGER56
    0x0015: (True, 64),   # INTEGER64
    0x0016: (False, 24),  # UNSIGNED24
    0x0018: (False, 40),  # UNSIGNED40
    0x0019: (False, 48),  # UNSIGNED48
    0x001A: (False, 56),  # UNSIGNED56
    0x001B: (False, 64),  # UNSIGNED64
}
OTHER_TYPES = {
    0x0008: "REAL32",
    0x0009: "VISIBLE_STRING",
    0x000A: "OCTET_STRING",
    0x000B: "UNICODE_STRING",
    0x000C: "TIME_OF_DAY",
    0x000D: "TIME_DIFFERENCE",
    0x000F: "DOMAIN",
    0x0011: "REAL64",
}
OBJECT_TYPES = {0x2, 0x5, 0x7, 0x8, 0x9}  # DEFTYPE, DEFSTRUCT, VAR, ARRAY, RECORD
ACCESS_TYPES = {"ro", "wo", "rw", "rwr", "rww", "const"}
LISTS = ("MandatoryObjects", "OptionalObjects", "ManufacturerObjects")

HEX_SECTION = re.compile(r"^[0-9A-Fa-f]{1,4}$")
SUB_SECTION = re.compile(r"^([0-9A-Fa-f]{1,4})sub([0-9A-Fa-f]{1,2})$")
NODE_ID_FORM = re.compile(r"^\$NODEID\+0x[0-9A-Fa-f]+$")
# Accepted form: a whole-block image as hexadecimal bytes, each followed by
# a blank (the reader strips the last blank).
BYTE_IMAGE = re.compile(r"^([0-9A-Fa-f]{2} )*([0-9A-Fa-f]{2})?$")


def read(path):
    parser = configparser.ConfigParser(strict=True, interpolation=None, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="latin-1", newline="") as f:
        text = f.read()
    parser.read_string(text.replace("\r\n", "\n"))
    return text, parser


def number(text):
    """A CiA 306 number: decimal, or hexadecimal after 0x; None otherwise."""
    try:
        return int(text.strip(), 0) if text.strip().lower().startswith("0x") else int(text.strip(), 10)
    except ValueError:
        return None


def in_range(code, value):
    signed, bits = INTEGER_TYPES[code]
    if signed:
        return -(1 << (bits - 1)) <= value <= (1 << (bits - 1)) - 1
    return 0 <= value <= (1 << bits) - 1


# Every key as CiA 306 spells it, by section; readers that take key names
# as written refuse another spelling. Object sections and the object lists
# have keys of their own.
FIXED_KEYS = {
    "FILEINFO": {"FileName", "FileVersion", "FileRevision", "EDSVersion", "Description", "CreationTime",
                 "CreationDate", "CreatedBy", "ModificationTime", "ModificationDate", "ModifiedBy"},
    "DEVICEINFO": {"VendorName", "VendorNumber", "ProductName", "ProductNumber", "RevisionNumber", "OrderCode",
                   "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250", "BaudRate_500",
                   "BaudRate_800", "BaudRate_1000", "SimpleBootUpMaster", "SimpleBootUpSlave", "Granularity",
                   "DynamicChannelsSupported", "CompactPDO", "GroupMessaging", "NrOfRXPDO", "NrOfTXPDO",
                   "LSS_Supported"},
    "DEVICECOMMISSIONING": {"NodeID", "NodeName", "Baudrate", "NetNumber", "NetworkName", "CANopenManager",
                            "LSS_SerialNumber"},
    "DUMMYUSAGE": {f"Dummy{n:04X}" for n in range(0x20)},
}
# Accepted form: the commissioning section spelled "DeviceComissioning".
FIXED_KEYS["DEVICECOMISSIONING"] = FIXED_KEYS["DEVICECOMMISSIONING"]
OBJECT_KEYS = {"ParameterName", "ObjectType", "DataType", "AccessType", "DefaultValue", "PDOMapping", "LowLimit",
               "HighLimit", "SubNumber", "CompactSubObj", "ObjFlags", "ParameterValue", "Denotation", "UploadFile",
               "DownloadFile"}
NUMBERED_KEY = re.compile(r"^[1-9][0-9]*$")
COMMENT_LINE = re.compile(r"^Line[1-9][0-9]*$")


def standard_spelling(section, key):
    """True when the key is one CiA 306 gives for the section, spelled as it is."""
    name = section.upper()
    if name in FIXED_KEYS:
        return key in FIXED_KEYS[name]
    if name == "COMMENTS":
        return key == "Lines" or COMMENT_LINE.match(key) is not None
    if name in (list_name.upper() for list_name in LISTS + ("TypeDefinitions",)):
        return key == "SupportedObjects" or NUMBERED_KEY.match(key) is not None
    if HEX_SECTION.match(section) or SUB_SECTION.match(section):
        return key in OBJECT_KEYS
    return True  # a section of the maker's own


def check(path):
    problems = []
    text, ini = read(path)

    for name in ini.sections():
        for key in ini[name]:
            if not standard_spelling(name, key):
                problems.append(f"[{name}] {key} is not a key of the standard as spelled")

    # Every line ends in CR LF.
    if text.count("\n") != text.count("\r\n") or text.count("\r") != text.count("\r\n"):
        problems.append("a line does not end in CR LF")
    if text and not text.endswith("\r\n"):
        problems.append("the file does not end in CR LF")

    sections = {name.upper(): name for name in ini.sections()}

    def section(name):
        return ini[sections[name.upper()]] if name.upper() in sections else None

    for required in ("FileInfo", "DeviceInfo", "MandatoryObjects"):
        if section(required) is None:
            problems.append(f"[{required}] is missing")
    info = section("FileInfo")
    if info is not None and info.get("EDSVersion") != "4.0":
        problems.append("EDSVersion is not 4.0")
    device = section("DeviceInfo")
    if device is not None:
        if number(device.get("VendorNumber", "")) is None or not in_range(0x0007, number(device["VendorNumber"])):
            problems.append("VendorNumber is not an UNSIGNED32")
        for key, value in device.items():
            if key.startswith("BaudRate_") and value not in ("0", "1"):
                problems.append(f"{key} is neither 0 nor 1")
        for key in ("NrOfRXPDO", "NrOfTXPDO", "Granularity"):
            if number(device.get(key, "")) is None:
                problems.append(f"[DeviceInfo] {key} is not a number")
    # Accepted form: the commissioning section spelled "DeviceComissioning".
    commissioning = section("DeviceCommissioning") or section("DeviceComissioning")
    if commissioning is not None and number(commissioning.get("NodeID", "")) is None:
        problems.append("NodeID is not a number")
    comments = section("Comments")
    if comments is not None:
        count = comments.get("Lines")
        if number(count or "") is None:
            problems.append("[Comments] has no line count")
        elif len([k for k in comments if k.startswith("Line") and k != "Lines"]) != number(count):
            problems.append("[Comments] counts its lines wrong")

    # The type definitions a DataType may name besides CiA 301's.
    defined_types = set()
    types = section("TypeDefinitions")
    if types is not None:
        listed = number(types.get("SupportedObjects", ""))
        if listed is None:
            problems.append("[TypeDefinitions] has no SupportedObjects")
            listed = 0
        for n in range(1, listed + 1):
            code = number(types.get(str(n), ""))
            if code is None:
                problems.append(f"[TypeDefinitions] lacks entry {n}")
                continue
            defined_types.add(code)
            if section(f"{code:X}") is None:
                problems.append(f"type definition 0x{code:X} has no section")
        if len([k for k in types if k != "SupportedObjects"]) != listed:
            problems.append("[TypeDefinitions] SupportedObjects does not count its entries")

    # The object lists: every listed object has its section, and every
    # object section is listed once.
    listed_objects = set()
    for name in LISTS:
        objects = section(name)
        if objects is None:
            continue
        count = number(objects.get("SupportedObjects", ""))
        if count is None:
            problems.append(f"[{name}] has no SupportedObjects")
            continue
        entries = [k for k in objects if k != "SupportedObjects"]
        if len(entries) != count:
            problems.append(f"[{name}] SupportedObjects={count} but {len(entries)} entries")
        for n in range(1, count + 1):
            index = number(objects.get(str(n), ""))
            if index is None or not objects.get(str(n), "").lower().startswith("0x"):
                problems.append(f"[{name}] entry {n} is not a hexadecimal index")
                continue
            if index in listed_objects:
                problems.append(f"object 0x{index:04X} is listed twice")
            listed_objects.add(index)
            if section(f"{index:X}") is None and section(f"{index:04X}") is None:
                problems.append(f"object 0x{index:04X} of [{name}] has no section")
    for required in (0x1000, 0x1001, 0x1018):
        if required not in listed_objects:
            problems.append(f"object 0x{required:04X} is not listed")

    subs = {}
    for name in ini.sections():
        m = SUB_SECTION.match(name)
        if m:
            subs.setdefault(int(m.group(1), 16), []).append(int(m.group(2), 16))
        elif HEX_SECTION.match(name):
            index = int(name, 16)
            if index not in defined_types and index not in listed_objects:
                problems.append(f"[{name}] is listed in no object list")

    def check_value(where, key, value, code, allow_node_id):
        if value is None:
            return
        if code in INTEGER_TYPES:
            if allow_node_id and value.startswith("$NODEID"):
                if not NODE_ID_FORM.match(value):
                    problems.append(f"[{where}] {key}={value} is not of the $NODEID+ form")
                return
            v = number(value)
            if v is None:
                problems.append(f"[{where}] {key}={value} is not a number")
            elif not in_range(code, v):
                problems.append(f"[{where}] {key}={value} is outside its type's range")
        elif code in defined_types and key == "ParameterValue":
            if not BYTE_IMAGE.match(value):
                problems.append(f"[{where}] {key} is not a byte image")

    def check_variable(name, entries):
        code_text = entries.get("DataType")
        if code_text is None:
            # Accepted form: a value without a CANopen data type has neither
            # a DataType nor a ParameterValue.
            if "ParameterValue" in entries:
                problems.append(f"[{name}] has a ParameterValue but no DataType")
        else:
            code = number(code_text)
            if code is None or (code not in INTEGER_TYPES and code not in OTHER_TYPES and code not in defined_types):
                problems.append(f"[{name}] DataType={code_text} is not a known type")
                code = None
            if code is not None:
                for key in ("ParameterValue", "LowLimit", "HighLimit"):
                    check_value(name, key, entries.get(key), code, False)
                check_value(name, "DefaultValue", entries.get("DefaultValue"), code, True)
        if entries.get("AccessType", "").lower() not in ACCESS_TYPES:
            problems.append(f"[{name}] AccessType={entries.get('AccessType')} is not valid")
        if entries.get("PDOMapping", "0") not in ("0", "1"):
            problems.append(f"[{name}] PDOMapping={entries.get('PDOMapping')} is not 0 or 1")
        if "ParameterName" not in entries:
            problems.append(f"[{name}] has no ParameterName")

    for name in ini.sections():
        entries = ini[name]
        m = SUB_SECTION.match(name)
        if m:
            index = int(m.group(1), 16)
            if section(f"{index:X}") is None and section(f"{index:04X}") is None:
                problems.append(f"[{name}] belongs to no object section")
        elif not HEX_SECTION.match(name):
            continue
        object_type = number(entries.get("ObjectType", "0x7"))
        if object_type not in OBJECT_TYPES:
            problems.append(f"[{name}] ObjectType={entries.get('ObjectType')} is not valid")
            continue
        if object_type in (0x8, 0x9):
            count = number(entries.get("SubNumber", ""))
            present = sorted(subs.get(int(name, 16), []))
            if count is None:
                problems.append(f"[{name}] has no SubNumber")
            elif count != len(present):
                problems.append(f"[{name}] SubNumber={count} but {len(present)} sub-sections")
            if 0 not in present:
                problems.append(f"[{name}] has no sub-index 0")
            if "ParameterName" not in entries:
                problems.append(f"[{name}] has no ParameterName")
        elif object_type == 0x7:
            check_variable(name, entries)
        elif object_type == 0x5 and "ParameterName" not in entries:
            problems.append(f"[{name}] has no ParameterName")

    # Sub-index 0 of a record counts its sub-indexes as an UNSIGNED8.
    for index, present in subs.items():
        zero = section(f"{index:X}sub0") or section(f"{index:04X}sub0")
        if zero is not None and number(zero.get("DataType", "")) != 0x0005:
            problems.append(f"[{index:X}sub0] is not an UNSIGNED8")
    return problems


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--dump":
        _, ini = read(sys.argv[2])
        for name in ini.sections():
            for key, value in ini[name].items():
                print(f"{name}\t{key}\t{value}")
        return 0
    try:
        problems = check(sys.argv[1])
    except (configparser.Error, OSError, UnicodeError) as error:
        problems = [f"unreadable: {error}".replace("\n", " ")]
    for problem in problems:
        print(problem)
    if not problems:
        print("OK")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
