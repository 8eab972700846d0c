"""Checks the private-label fixtures with an XML parser of its own: every
fixture is well-formed except those whose name says "malformed"."""
import pathlib
import sys
import xml.etree.ElementTree as ET

folder = pathlib.Path(sys.argv[1])
failures = []
fixtures = sorted(folder.glob("*.config"))
if not fixtures:
    failures.append("no fixtures in %s" % folder)
for fixture in fixtures:
    try:
        ET.parse(fixture)
        wellformed = True
    except ET.ParseError:
        wellformed = False
    if wellformed == ("malformed" in fixture.name):
        failures.append("%s: %s" % (fixture.name, "parses" if wellformed else "does not parse"))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
