<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandTool</name>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Import Attribute</source>
        <translation>Import Attribute</translation>
    </message>
    <message>
        <source>Export Attribute</source>
        <translation>Export Attribute</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Export GenICam XML</source>
        <translation>Export GenICam XML</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>Device List</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>Device Detail</translation>
    </message>
    <message>
        <source>Common Attribute</source>
        <translation>Common Attribute</translation>
    </message>
    <message>
        <source>All Attribute</source>
        <translation>All Attribute</translation>
    </message>
    <message>
        <source>Image Save</source>
        <translation>Image Save</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Cache Option</source>
        <translation>Cache Option</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>Firmware Upgrade</translation>
    </message>
    <message>
        <source>Single Layout</source>
        <translation>Single Layout</translation>
    </message>
    <message>
        <source>Two Layout</source>
        <translation>Two Layout</translation>
    </message>
    <message>
        <source>Four Layout</source>
        <translation>Four Layout</translation>
    </message>
    <message>
        <source>Nine Layout</source>
        <translation>Nine Layout</translation>
    </message>
    <message>
        <source>Sixteen Layout</source>
        <translation>Sixteen Layout</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Help Document</source>
        <translation>Help Document</translation>
    </message>
</context>
<context>
    <name>ZUBCameraViewerMain</name>
    <message>
        <source>Connecting Camera...</source>
        <translation>Connecting Camera...</translation>
    </message>
    <message>
        <source>Disconnecting Camera...</source>
        <translation>Disconnecting Camera...</translation>
    </message>
    <message>
        <source>Connecting camera failed!</source>
        <translation>Connecting camera failed!</translation>
    </message>
    <message>
        <source>Disconnecting camera failed!</source>
        <translation>Disconnecting camera failed!</translation>
    </message>
    <message>
        <source>Start Grabbing...</source>
        <translation>Start Grabbing...</translation>
    </message>
    <message>
        <source>Stop Grabbing...</source>
        <translation>Stop Grabbing...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>The camera is disconnected!</source>
        <translation>The camera is disconnected!</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Exporting attribute...</source>
        <translation>Exporting attribute...</translation>
    </message>
    <message>
        <source>Importing attribute...</source>
        <translation>Importing attribute...</translation>
    </message>
    <message>
        <source>Attribute exported successfully!</source>
        <translation>Attribute exported successfully!</translation>
    </message>
    <message>
        <source>Attribute imported successfully!</source>
        <translation>Attribute imported successfully!</translation>
    </message>
    <message>
        <source>Exporting attribute failed!</source>
        <translation>Exporting attribute failed!</translation>
    </message>
    <message>
        <source>Valid nodes not exist.</source>
        <translation>Valid nodes not exist.</translation>
    </message>
    <message>
        <source>The attribute import was stopped.</source>
        <translation>The attribute import was stopped.</translation>
    </message>
</context>
</TS>
