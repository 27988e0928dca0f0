#!/usr/bin/env python3
"""Refreshes the viewer's .ts files from the sources, keeping the texts that lupdate cannot see.

Some files translate through a helper of their own (translated(text) with a fixed context) or pass table
entries to tr() as variables; lupdate finds neither, so they are listed here and put back after each run.
Run from the repository root: viewer/app/translations/update_translations.py
"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
TS = sorted(Path(__file__).resolve().parent.glob("ZUBCameraViewer_*.ts"))

# Files whose own helper translates every text it is handed, with the helper's context.
HELPER_FILES = {
    "viewer/devicelist/src/device_list_menus.cpp": "DeviceListWidget",
    "viewer/devicelist/src/device_detil_widget.cpp": "DeviceDetilWidget",
    "viewer/devicelist/src/ip_config_widget.cpp": "IPConfigWidget",
    "viewer/devicelist/src/ip_config_dlg.cpp": "IpConfigDlg",
    "viewer/devicelist/src/batch_ip_config_dlg.cpp": "BatchIPConfigWidgetClass",
    "viewer/devicelist/src/ip_rules.cpp": "IpConfigDlg",
}
# Keys of item tables that reach tr() as variables.
TABLES = {
    "SubStatusBar": ["TotalNumber", "AcquisitionRate", "TransRate", "ErrorNumber", "DisplayRate", "Resolution", "POS",
                     "RGB", "ZOOM", "LineRate", "Temperature", "All", "Total", "Acq", "Trans", "Errors", "Disp", "Res",
                     "Line", "Temp"],
    "StatusTable": ["DeviceId", "TotalNumber", "AcquisitionRate", "Bandwidth", "Resolution", "ErrorNumber",
                    "DisplayRate", "LineRate", "Temperature", "All"],
}
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def helper_texts(path):
    """The literals of a helper file that read as user texts (not object names, style sheets or paths)."""
    src = re.sub(r"//[^\n]*", "", (ROOT / path).read_text(encoding="utf-8"))
    src = re.sub(r'"\s*\\?\s*\n\s*"', "", src)
    src = re.sub(r'"\s+"', "", src)
    for m in LITERAL.finditer(src):
        # The text as the program holds it: C escapes stand for their characters.
        text = re.sub(r'\\(.)', lambda e: {"n": "\n", "t": "\t"}.get(e.group(1), e.group(1)), m.group(1))
        # "%1" is a text's own place for a value; any other "%" is a format or a style.
        if not re.search(r"[A-Za-z]{2,}", text) or re.search(r"[{}#<>;]|%(?![1-9])|\.png", text):
            continue
        if " " not in text and (text[0].islower() or re.search(
                r"[:/_]|Class$|Widget$|Dlg$|^TreeMenu$|^DeviceFirmwareDate$", text)):
            continue
        yield text


def wanted():
    for path, context in HELPER_FILES.items():
        for text in helper_texts(path):
            yield context, text
    for context, keys in TABLES.items():
        for key in keys:
            yield context, key


def restore(ts_path):
    tree = ET.parse(ts_path)
    root = tree.getroot()
    contexts = {c.find("name").text: c for c in root.iter("context")}
    for context, text in dict.fromkeys(wanted()):
        c = contexts.get(context)
        if c is None:
            c = ET.SubElement(root, "context")
            ET.SubElement(c, "name").text = context
            contexts[context] = c
        message = next((m for m in c.iter("message") if m.find("source").text == text), None)
        if message is None:
            message = ET.SubElement(c, "message")
            ET.SubElement(message, "source").text = text
            ET.SubElement(message, "translation", {"type": "unfinished"})
            continue
        translation = message.find("translation")
        if translation.get("type") in ("vanished", "obsolete"):
            if translation.text:
                del translation.attrib["type"]
            else:
                translation.set("type", "unfinished")
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)
    subprocess.run(["lconvert", "-i", str(ts_path), "-o", str(ts_path)], check=True)


def main():
    sources = sorted(str(p.relative_to(ROOT)) for folder in ("viewer", "imageview")
                     for p in (ROOT / folder).rglob("*")
                     if p.suffix in (".cpp", ".h", ".ui") and "tests" not in p.parts and "demo" not in p.parts)
    listing = ROOT / "build" / "lupdate_sources.txt"
    listing.parent.mkdir(exist_ok=True)
    listing.write_text("\n".join(sources) + "\n", encoding="utf-8")
    for ts in TS:
        subprocess.run(["lupdate", "-silent", "-locations", "none", f"@{listing}", "-ts", str(ts)], cwd=ROOT, check=True)
        restore(ts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
