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
<context>
    <name>CBaseDialog</name>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
</context>
<context>
    <name>CrossConfigWidget</name>
    <message>
        <source>Choose color</source>
        <translation>Choose color</translation>
    </message>
</context>
<context>
    <name>CrossConfigWidgetClass</name>
    <message>
        <source>CrossConfigWidget</source>
        <translation>CrossConfigWidget</translation>
    </message>
    <message>
        <source>WndCoordinate</source>
        <translation>WndCoordinate</translation>
    </message>
    <message>
        <source>ImageCoordinate</source>
        <translation>ImageCoordinate</translation>
    </message>
    <message>
        <source>PosX</source>
        <translation>PosX</translation>
    </message>
    <message>
        <source>PosY</source>
        <translation>PosY</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
</context>
<context>
    <name>GreyHistogramWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>MinGrey</source>
        <translation>MinGrey</translation>
    </message>
    <message>
        <source>MaxGrey</source>
        <translation>MaxGrey</translation>
    </message>
    <message>
        <source>AverageGrey</source>
        <translation>AverageGrey</translation>
    </message>
    <message>
        <source>Std.Deviation</source>
        <translation>Std.Deviation</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Line Peofile</source>
        <translation>Line Peofile</translation>
    </message>
    <message>
        <source>Column Profile</source>
        <translation>Column Profile</translation>
    </message>
    <message>
        <source>ROI Shape</source>
        <translation>ROI Shape</translation>
    </message>
    <message>
        <source>Measure Position</source>
        <translation>Measure Position</translation>
    </message>
    <message>
        <source>CenterX</source>
        <translation>CenterX</translation>
    </message>
    <message>
        <source>CenterY</source>
        <translation>CenterY</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>PosX</source>
        <translation>PosX</translation>
    </message>
    <message>
        <source>PosY</source>
        <translation>PosY</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grey</translation>
    </message>
</context>
<context>
    <name>GridConfigWidgetClass</name>
    <message>
        <source>GridConfigWidget</source>
        <translation>GridConfigWidget</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>LineWidth</translation>
    </message>
    <message>
        <source>LineSpace</source>
        <translation>LineSpace</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>LineColor</translation>
    </message>
</context>
<context>
    <name>HistogramPlot</name>
    <message>
        <source>X-axis</source>
        <translation>X-axis</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>Column</translation>
    </message>
</context>
<context>
    <name>HistogramSubFrame</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
</context>
<context>
    <name>Image2DWnd</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Start Grab</source>
        <translation>Start Grab</translation>
    </message>
    <message>
        <source>Stop Grab</source>
        <translation>Stop Grab</translation>
    </message>
    <message>
        <source>Single Save</source>
        <translation>Single Save</translation>
    </message>
    <message>
        <source>Multiframe Save</source>
        <translation>Multiframe Save</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Show Cross</source>
        <translation>Show Cross</translation>
    </message>
    <message>
        <source>Show Grid</source>
        <translation>Show Grid</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>ImageMultiSaveInfoWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Cache usage rate</source>
        <translation>Cache usage rate</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>Processed</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
</context>
<context>
    <name>ImageWnd</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>No Camera</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Measure Length</source>
        <translation>Measure Length</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Dir is not exist</source>
        <translation>Dir is not exist</translation>
    </message>
    <message>
        <source>Select a folder</source>
        <translation>Select a folder</translation>
    </message>
    <message>
        <source>Create dir failed!</source>
        <translation>Create dir failed!</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Bitmap (*.bmp);;Jpg (*.jpg);;Png (*.png);;TIFF (*.tif);;RAW (*.raw)</source>
        <translation>Bitmap (*.bmp);;Jpg (*.jpg);;Png (*.png);;TIFF (*.tif);;RAW (*.raw)</translation>
    </message>
    <message>
        <source>Recording failure, current frame rate is zero.</source>
        <translation>Recording failure, current frame rate is zero.</translation>
    </message>
    <message>
        <source>Picture saved.</source>
        <translation>Picture saved.</translation>
    </message>
    <message>
        <source>Picture saving failure!</source>
        <translation>Picture saving failure!</translation>
    </message>
</context>
<context>
    <name>MeasureLengthDialog</name>
    <message>
        <source>Measure Length</source>
        <translation>Measure Length</translation>
    </message>
</context>
<context>
    <name>MeasureLengthWidgetClass</name>
    <message>
        <source>MeasureLengthWidget</source>
        <translation>MeasureLengthWidget</translation>
    </message>
    <message>
        <source>One Pixel Length:</source>
        <translation>One Pixel Length:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Pixel Start Point:</source>
        <translation>Pixel Start Point:</translation>
    </message>
    <message>
        <source>Pixel Stop Point:</source>
        <translation>Pixel Stop Point:</translation>
    </message>
    <message>
        <source>Horizontal Length:</source>
        <translation>Horizontal Length:</translation>
    </message>
    <message>
        <source>Vertical Length:</source>
        <translation>Vertical Length:</translation>
    </message>
    <message>
        <source>Cartesian Length:</source>
        <translation>Cartesian Length:</translation>
    </message>
</context>
<context>
    <name>ProfilePlot</name>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
</context>
<context>
    <name>CToolBox</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>CToolPage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>ParamterWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Pannel</source>
        <translation>Pannel</translation>
    </message>
    <message>
        <source>first</source>
        <translation>first</translation>
    </message>
    <message>
        <source>second</source>
        <translation>second</translation>
    </message>
    <message>
        <source>third</source>
        <translation>third</translation>
    </message>
    <message>
        <source>fourth</source>
        <translation>fourth</translation>
    </message>
    <message>
        <source>All Attribute</source>
        <translation>All Attribute</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Please input paramter name</source>
        <translation>Please input paramter name</translation>
    </message>
    <message>
        <source>User Level</source>
        <translation>User Level</translation>
    </message>
    <message>
        <source>Beginner</source>
        <translation>Beginner</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Expert</translation>
    </message>
    <message>
        <source>Guru</source>
        <translation>Guru</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>Feature</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>ToolPageWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>paramwnd::FeatureEditDelegate</name>
    <message>
        <source>False</source>
        <translation>False</translation>
    </message>
    <message>
        <source>True</source>
        <translation>True</translation>
    </message>
</context>
<context>
    <name>paramwnd::ParamterWidget</name>
    <message>
        <source>Commom</source>
        <translation>Commom</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>Advance</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>Feature</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Contour</source>
        <translation>Contour</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Shoot</source>
        <translation>Shoot</translation>
    </message>
    <message>
        <source>Parameter Description</source>
        <translation>Parameter Description</translation>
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
        <source>Collapse</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Expand</translation>
    </message>
</context>
<context>
    <name>paramwnd::ToolPageWidgetItem</name>
    <message>
        <source>Execute</source>
        <translation>Execute</translation>
    </message>
</context>
</TS>
