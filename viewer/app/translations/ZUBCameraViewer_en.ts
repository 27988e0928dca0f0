<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutWidget</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ZUB Camera Viewer</source>
        <translation>ZUB Camera Viewer</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Lyx camera suite</source>
        <translation>Lyx camera suite</translation>
    </message>
</context>
<context>
    <name>BatchIPConfigDlg</name>
    <message>
        <source>Batch IP setting</source>
        <translation>Batch IP setting</translation>
    </message>
</context>
<context>
    <name>BatchIPConfigWidgetClass</name>
    <message>
        <source>The start IP address is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It ends in 255: no camera address follows it in its block.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the network adapter %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the camera %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Adapter:</source>
        <translation>Network Adapter:</translation>
    </message>
    <message>
        <source>IP Config:</source>
        <translation>IP Config:</translation>
    </message>
    <message>
        <source>Start IP</source>
        <translation>Start IP</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>no free address left in the subnet</source>
        <translation>no free address left in the subnet</translation>
    </message>
    <message>
        <source>Applying...</source>
        <translation>Applying...</translation>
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
        <source>Batch IP setting</source>
        <translation>Batch IP setting</translation>
    </message>
    <message>
        <source>the camera refused %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These cameras kept their addresses:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CBaseDialog</name>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source>Open File</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Image (*.png *.bmp *.jpg)</source>
        <translation>Image (*.png *.bmp *.jpg)</translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>Cancle</translation>
    </message>
</context>
<context>
    <name>COperationTipWidget</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>正在打开相机...</source>
        <translation>正在打开相机...</translation>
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
    <name>CameraResetDialog</name>
    <message>
        <source>Camera Reset</source>
        <translation>Camera Reset</translation>
    </message>
</context>
<context>
    <name>CameraResetWidget</name>
    <message>
        <source>Select dir</source>
        <translation>Select dir</translation>
    </message>
</context>
<context>
    <name>CameraResetWidgetClass</name>
    <message>
        <source>CameraResetWidget</source>
        <translation>CameraResetWidget</translation>
    </message>
    <message>
        <source>Camera Select</source>
        <translation>Camera Select</translation>
    </message>
    <message>
        <source>Backup Parameters</source>
        <translation>Backup Parameters</translation>
    </message>
    <message>
        <source>Backup Path</source>
        <translation>Backup Path</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Backup File Name</source>
        <translation>Backup File Name</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CameraWnd</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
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
    <message>
        <source>Export XML</source>
        <translation>Export XML</translation>
    </message>
    <message>
        <source>Import Image</source>
        <translation>Import Image</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Project Setting</source>
        <translation>Project Setting</translation>
    </message>
    <message>
        <source>Camera Reset</source>
        <translation>Camera Reset</translation>
    </message>
    <message>
        <source>Driver Manager</source>
        <translation>Driver Manager</translation>
    </message>
    <message>
        <source>Bandwidth Manager</source>
        <translation>Bandwidth Manager</translation>
    </message>
    <message>
        <source>NIC Manager</source>
        <translation>NIC Manager</translation>
    </message>
    <message>
        <source>IP Config</source>
        <translation>IP Config</translation>
    </message>
</context>
<context>
    <name>CommonConfigPage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Capture Save</source>
        <translation>Capture Save</translation>
    </message>
    <message>
        <source>Path Setting</source>
        <translation>Path Setting</translation>
    </message>
    <message>
        <source>Auto Save</source>
        <translation>Auto Save</translation>
    </message>
    <message>
        <source>If disabled, you need to set the path manually.</source>
        <translation>If disabled, you need to set the path manually.</translation>
    </message>
    <message>
        <source>Default Save Path</source>
        <translation>Default Save Path</translation>
    </message>
    <message>
        <source>C:\Program Files\Tavrelin</source>
        <translation>C:\Program Files\Tavrelin</translation>
    </message>
    <message>
        <source>select</source>
        <translation>select</translation>
    </message>
    <message>
        <source>Common Setting</source>
        <translation>Common Setting</translation>
    </message>
    <message>
        <source>2D Image Save Format</source>
        <translation>2D Image Save Format</translation>
    </message>
    <message>
        <source>BMP(*.bmp)</source>
        <translation>BMP(*.bmp)</translation>
    </message>
    <message>
        <source>JPG(*.jpg)</source>
        <translation>JPG(*.jpg)</translation>
    </message>
    <message>
        <source>PNG(*.png)</source>
        <translation>PNG(*.png)</translation>
    </message>
    <message>
        <source>TIF(*.tif)</source>
        <translation>TIF(*.tif)</translation>
    </message>
    <message>
        <source>Contour Save Format</source>
        <translation>Contour Save Format</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>CSV(*.csv)</source>
        <translation>CSV(*.csv)</translation>
    </message>
    <message>
        <source>BIN(*.bin)</source>
        <translation>BIN(*.bin)</translation>
    </message>
    <message>
        <source>PCD(*.pcd)</source>
        <translation>PCD(*.pcd)</translation>
    </message>
    <message>
        <source>SRT(*.srt)</source>
        <translation>SRT(*.srt)</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>3D Image Save Format</source>
        <translation>3D Image Save Format</translation>
    </message>
    <message>
        <source>PLY(*.ply)</source>
        <translation>PLY(*.ply)</translation>
    </message>
    <message>
        <source>OBJ(*.obj)</source>
        <translation>OBJ(*.obj)</translation>
    </message>
    <message>
        <source>ECD(*.ecd)</source>
        <translation>ECD(*.ecd)</translation>
    </message>
    <message>
        <source>JXR(*.jxr)</source>
        <translation>JXR(*.jxr)</translation>
    </message>
    <message>
        <source>File Save Format</source>
        <translation>File Save Format</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>PIC</source>
        <translation>PIC</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Prefix_DateTime_Index</source>
        <translation>Prefix_DateTime_Index</translation>
    </message>
    <message>
        <source>Prefix_DateTime</source>
        <translation>Prefix_DateTime</translation>
    </message>
    <message>
        <source>Prefix_Index</source>
        <translation>Prefix_Index</translation>
    </message>
    <message>
        <source>Multi Save Setting</source>
        <translation>Multi Save Setting</translation>
    </message>
    <message>
        <source>Save Count</source>
        <translation>Save Count</translation>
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
        <source>Image Save</source>
        <translation>Image Save</translation>
    </message>
    <message>
        <source>Default Path Setting</source>
        <translation>Default Path Setting</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Image Format</source>
        <translation>Image Format</translation>
    </message>
    <message>
        <source>Bitmap(*.bmp)</source>
        <translation>Bitmap(*.bmp)</translation>
    </message>
    <message>
        <source>Png(*.png)</source>
        <translation>Png(*.png)</translation>
    </message>
    <message>
        <source>Jpg(*.jpg)</source>
        <translation>Jpg(*.jpg)</translation>
    </message>
    <message>
        <source>TIFF(*.tif)</source>
        <translation>TIFF(*.tif)</translation>
    </message>
    <message>
        <source>RAW(*.raw)</source>
        <translation>RAW(*.raw)</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>Image Quality</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>File Naming Settings</source>
        <translation>File Naming Settings</translation>
    </message>
    <message>
        <source>Example: PIC_20230729_1</source>
        <translation>Example: PIC_20230729_1</translation>
    </message>
    <message>
        <source>Storage mode</source>
        <translation>Storage mode</translation>
    </message>
    <message>
        <source>By frame</source>
        <translation>By frame</translation>
    </message>
    <message>
        <source>By time</source>
        <translation>By time</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source> Save the image interval range：0-50000(frame)</source>
        <translation> Save the image interval range：0-50000(frame)</translation>
    </message>
    <message>
        <source>Save Count Limit</source>
        <translation>Save Count Limit</translation>
    </message>
    <message>
        <source> Save the image count range：1-50000(frame)</source>
        <translation> Save the image count range：1-50000(frame)</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>Time Limit</source>
        <translation>Time Limit</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Video Setting</source>
        <translation>Video Setting</translation>
    </message>
    <message>
        <source>Video Format</source>
        <translation>Video Format</translation>
    </message>
    <message>
        <source>AVI</source>
        <translation>AVI</translation>
    </message>
    <message>
        <source>RAW(RAW)</source>
        <translation>RAW(RAW)</translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation>Video Quality</translation>
    </message>
    <message>
        <source>File Naming Setting</source>
        <translation>File Naming Setting</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>example: Video_20230729_1</source>
        <translation>example: Video_20230729_1</translation>
    </message>
    <message>
        <source>Recording Rate</source>
        <translation>Recording Rate</translation>
    </message>
    <message>
        <source>Frame Rate</source>
        <translation>Frame Rate</translation>
    </message>
    <message>
        <source>Raw frame rate</source>
        <translation>Raw frame rate</translation>
    </message>
    <message>
        <source>Custom frame rate</source>
        <translation>Custom frame rate</translation>
    </message>
    <message>
        <source>Frame rate range：1-500(fps)</source>
        <translation>Frame rate range：1-500(fps)</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Stream Cache Count</source>
        <translation>Stream Cache Count</translation>
    </message>
    <message>
        <source> (1~200)</source>
        <translation> (1~200)</translation>
    </message>
    <message>
        <source>Video/Save Cache Count</source>
        <translation>Video/Save Cache Count</translation>
    </message>
    <message>
        <source> (1~10000)</source>
        <translation> (1~10000)</translation>
    </message>
    <message>
        <source>Increasing the number of caches can avoid losing frames at high frame rates, and use the picture more smoothly, but it also occupies more memory to a certain extent, which will increase the delay.In the case of high frame rateand low cache size, more than 8 caches are usually used.In the case of low frame rateand high cache size(4 caches are recommended), frame loss is not easy and memoryand delay are saved.</source>
        <translation>Increasing the number of caches can avoid losing frames at high frame rates, and use the picture more smoothly, but it also occupies more memory to a certain extent, which will increase the delay.In the case of high frame rateand low cache size, more than 8 caches are usually used.In the case of low frame rateand high cache size(4 caches are recommended), frame loss is not easy and memoryand delay are saved.</translation>
    </message>
    <message>
        <source>Increasing the number of cache nodes prevents frame loss at a high frame rate. If this parameter is increased, frame loss occurs due to low disk read/write speed and insufficient cache space.It can save as many images as possible, but it also takes up more memory and increases latency to some extent.</source>
        <translation>Increasing the number of cache nodes prevents frame loss at a high frame rate. If this parameter is increased, frame loss occurs due to low disk read/write speed and insufficient cache space.It can save as many images as possible, but it also takes up more memory and increases latency to some extent.</translation>
    </message>
    <message>
        <source>Select path</source>
        <translation>Select path</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Example</translation>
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
    <name>CustomLabel</name>
    <message>
        <source>LostNumber</source>
        <translation>LostNumber</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>ErrorNumber</translation>
    </message>
    <message>
        <source>DeviceTemperature</source>
        <translation>DeviceTemperature</translation>
    </message>
</context>
<context>
    <name>DeviceDetilWidget</name>
    <message>
        <source>Adpter Mac</source>
        <translation>Adpter Mac</translation>
    </message>
    <message>
        <source>Adpter IP</source>
        <translation>Adpter IP</translation>
    </message>
    <message>
        <source>Adpter Mask</source>
        <translation>Adpter Mask</translation>
    </message>
    <message>
        <source>Adpter Gateway</source>
        <translation>Adpter Gateway</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Bus number</source>
        <translation>Bus number</translation>
    </message>
    <message>
        <source>Link speed</source>
        <translation>Link speed</translation>
    </message>
    <message>
        <source>Link width</source>
        <translation>Link width</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>DeviceVersion</source>
        <translation>DeviceVersion</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>Device Detail</translation>
    </message>
    <message>
        <source>InterfaceInfo</source>
        <translation>InterfaceInfo</translation>
    </message>
    <message>
        <source>Adpter Speed</source>
        <translation>Adpter Speed</translation>
    </message>
    <message>
        <source>DeviceInfo</source>
        <translation>DeviceInfo</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>Connection status</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Not Connected</translation>
    </message>
    <message>
        <source>IPConfig</source>
        <translation>IPConfig</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>Device firmware version</source>
        <translation>Device firmware version</translation>
    </message>
    <message>
        <source>%1Mbps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Gbps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceDetilWidgetClass</name>
    <message>
        <source>DeviceDetilWidget</source>
        <translation>DeviceDetilWidget</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>Device Detail</translation>
    </message>
</context>
<context>
    <name>DeviceListCardItemWidgetClass</name>
    <message>
        <source>DeviceListCardItemWidget</source>
        <translation>DeviceListCardItemWidget</translation>
    </message>
</context>
<context>
    <name>DeviceListItemWidgetClass</name>
    <message>
        <source>DeviceListItemWidget</source>
        <translation>DeviceListItemWidget</translation>
    </message>
</context>
<context>
    <name>DeviceListTLHeadWidgetClass</name>
    <message>
        <source>DeviceListTLHeadWidget</source>
        <translation>DeviceListTLHeadWidget</translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Start grabing</source>
        <translation>Start grabing</translation>
    </message>
    <message>
        <source>Stop grabing</source>
        <translation>Stop grabing</translation>
    </message>
    <message>
        <source>IP config</source>
        <translation>IP config</translation>
    </message>
    <message>
        <source>User-defined device name</source>
        <translation>User-defined device name</translation>
    </message>
    <message>
        <source>Export attribute</source>
        <translation>Export attribute</translation>
    </message>
    <message>
        <source>Import attribute</source>
        <translation>Import attribute</translation>
    </message>
    <message>
        <source>Save GenICam XML</source>
        <translation>Save GenICam XML</translation>
    </message>
    <message>
        <source>Export grabber config file</source>
        <translation>Export grabber config file</translation>
    </message>
    <message>
        <source>Import grabber config file</source>
        <translation>Import grabber config file</translation>
    </message>
</context>
<context>
    <name>DeviceListWidgetClass</name>
    <message>
        <source>DeviceListWidget</source>
        <translation>DeviceListWidget</translation>
    </message>
    <message>
        <source>Devices List</source>
        <translation>Devices List</translation>
    </message>
    <message>
        <source>Batch Connect</source>
        <translation>Batch Connect</translation>
    </message>
    <message>
        <source>Batch Disconnect</source>
        <translation>Batch Disconnect</translation>
    </message>
    <message>
        <source>Batch Start Grab</source>
        <translation>Batch Start Grab</translation>
    </message>
    <message>
        <source>Batch Stop Grab</source>
        <translation>Batch Stop Grab</translation>
    </message>
    <message>
        <source>Open Device</source>
        <translation>Open Device</translation>
    </message>
    <message>
        <source>Start Grab</source>
        <translation>Start Grab</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeDialog</name>
    <message>
        <source>Firmware Upgrade</source>
        <translation>Firmware Upgrade</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Would you like to end this upgrade session?</source>
        <translation>Would you like to end this upgrade session?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeWidget</name>
    <message>
        <source>Please Select the file that you want to upgrade</source>
        <translation>Please Select the file that you want to upgrade</translation>
    </message>
    <message>
        <source>Bin Files(*.bin)</source>
        <translation>Bin Files(*.bin)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Upgrade failure, check the upgrade file and try again.</source>
        <translation>Upgrade failure, check the upgrade file and try again.</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>I know</translation>
    </message>
    <message>
        <source>Upgrade success, please restart the camera.</source>
        <translation>Upgrade success, please restart the camera.</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeWidgetClass</name>
    <message>
        <source>FirmwareUpgradeWidget</source>
        <translation>FirmwareUpgradeWidget</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>Update file (*.bin)</source>
        <translation>Update file (*.bin)</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Please keep the camera connection, disconnect camera and restart it after upgrade completion.</source>
        <translation>Please keep the camera connection, disconnect camera and restart it after upgrade completion.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FloatAreaWidget</name>
    <message>
        <source>FloatAreaWidget</source>
        <translation>FloatAreaWidget</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>Form</source>
        <translation type="vanished">Form</translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="vanished">Device</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Deadly</source>
        <translation>Deadly</translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="vanished">Save</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="vanished">Clear</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>Device Name:</translation>
    </message>
    <message>
        <source>Info Type:</source>
        <translation>Info Type:</translation>
    </message>
    <message>
        <source>Save Log</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>LogPage</source>
        <translation>LogPage</translation>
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
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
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
    <name>IPConfigWidget</name>
    <message>
        <source>IPConfigWidget</source>
        <translation>IPConfigWidget</translation>
    </message>
    <message>
        <source>Static IP</source>
        <translation>Static IP</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The entered IP address for the camera conflicts with the addresses of other devices in the local area network. It is recommended to enter it again.</source>
        <translation>The entered IP address for the camera conflicts with the addresses of other devices in the local area network. It is recommended to enter it again.</translation>
    </message>
    <message>
        <source>The entered IP address for the camera is not in the same network segment as the local network interface. It is recommended to enter it again.</source>
        <translation>The entered IP address for the camera is not in the same network segment as the local network interface. It is recommended to enter it again.</translation>
    </message>
    <message>
        <source>The entered camera IP address is incorrect. It is recommended to enter it again.</source>
        <translation>The entered camera IP address is incorrect. It is recommended to enter it again.</translation>
    </message>
    <message>
        <source>The entered gateway is not in the same network segment as the local gateway. It is recommended to enter it again.</source>
        <translation>The entered gateway is not in the same network segment as the local gateway. It is recommended to enter it again.</translation>
    </message>
    <message>
        <source>The entered mask is not a valid subnet mask. It is recommended to enter it again.</source>
        <translation>The entered mask is not a valid subnet mask. It is recommended to enter it again.</translation>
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
    <message>
        <source>Video saved.</source>
        <translation>Video saved.</translation>
    </message>
    <message numerus="yes">
        <source>Video saved; %n frame(s) could not be encoded and were left out.</source>
        <translation>
            <numerusform>Video saved; %n frame could not be encoded and was left out.</numerusform>
            <numerusform>Video saved; %n frames could not be encoded and were left out.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save video failed</source>
        <translation>Save video failed</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>I know</translation>
    </message>
</context>
<context>
    <name>IpConfigDlg</name>
    <message>
        <source>It is the camera&apos;s own IP address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No address is left for the camera %1: the range runs past the last host of its subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address %1 planned for the camera %2 is already used by %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address %1 would go to two cameras, %2 and %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The gateway %1 is the address planned for the camera %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Config</source>
        <translation>IP Config</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>IP conflict.</source>
        <translation>IP conflict.</translation>
    </message>
    <message>
        <source>The subnet mask is not valid.</source>
        <translation>The subnet mask is not valid.</translation>
    </message>
    <message>
        <source>The camera uses the new IP address, but could not store it: it returns to its previous address when restarted.</source>
        <translation>The camera uses the new IP address, but could not store it: it returns to its previous address when restarted.</translation>
    </message>
    <message>
        <source>Modify camera IP failed.</source>
        <translation>Modify camera IP failed.</translation>
    </message>
    <message>
        <source>Camera IP configuration...</source>
        <translation>Camera IP configuration...</translation>
    </message>
    <message>
        <source>No camera can use the IP address %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is not complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses 0.x.x.x stand for this network, not for a device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses 127.x.x.x are the computer&apos;s own loopback addresses.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses 224.x.x.x to 239.x.x.x are multicast groups, not devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>255.255.255.255 is the broadcast address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses 240.x.x.x and above are reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is the network address of its subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is the broadcast address of its subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from 0 to 255.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is above 255, the largest number of an address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A number of the mask is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A mask of zeros puts every address into one subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its ones do not all stand left of its zeros.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A number of the gateway is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not in the subnet of the IP address %1 with the mask %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is the network address of the subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is the broadcast address of the subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera cannot use the gateway %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogInterface</name>
    <message>
        <source>... (%1 more characters)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV File (*.csv)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Save log failed!</source>
        <translation>Save log failed!</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished">Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished">Warning</translation>
    </message>
    <message>
        <source>Deadly</source>
        <translation type="unfinished">Deadly</translation>
    </message>
    <message>
        <source>Open camera success, cost time = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open camera success...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open camera failed, ret = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open card success, cost time = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the camera, errorcode = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the camera. The camera is already open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the camera, camera node map is NULL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the card, card node map is NULL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to close the camera. Handle is NULL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close camera success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close camera failed, ret = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close card success...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close card failed, ret = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to GetNodeValue. nodeName = %1, message = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to SetNodeValue. nodeName = %1, message = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to GetIntNodeInfo. nodeName = %1, message = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to get XML. Handle is NULL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set camera ip failed, ip = %1, mask = %2, gateway = %3, ret = %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set camera image mode %1 failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving the camera parameters failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ip conflict.Please check if there are devices with the same IP address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to start grab. The camera is grabbing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to start grab, errorcode = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start grab image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to stop grab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop grab image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frame id increment is not 1, pre id = %1, current id = %2, lost = %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The frame id increment wrong, pre id = %1, current id = %2, lost = %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incomplete frame, frameId = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to get image, errorcode = %1, frameId = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BatchNumber 0 holds no profile, one profile per buffer is assumed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set %1 value failed, message = %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
</context>
<context>
    <name>LoginWidget</name>
    <message>
        <source>Password error, try again.</source>
        <translation>Password error, try again.</translation>
    </message>
</context>
<context>
    <name>LoginWidgetClass</name>
    <message>
        <source>LoginWidget</source>
        <translation>LoginWidget</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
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
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="vanished">Device</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Level</source>
        <translation type="vanished">Level</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Device Name</translation>
    </message>
    <message>
        <source>Information Type</source>
        <translation>Information Type</translation>
    </message>
</context>
<context>
    <name>StatusTable</name>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Enter a property name</source>
        <translation>Enter a property name</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Bandwidth</translation>
    </message>
    <message>
        <source>Input parameter is empty.</source>
        <translation>Input parameter is empty.</translation>
    </message>
    <message>
        <source>The number of user-defined additions cannot exceed five</source>
        <translation>The number of user-defined additions cannot exceed five</translation>
    </message>
    <message>
        <source>Parameter already exists!</source>
        <translation>Parameter already exists!</translation>
    </message>
    <message>
        <source>Node not exist!</source>
        <translation>Node not exist!</translation>
    </message>
    <message>
        <source>DeviceId</source>
        <translation>DeviceId</translation>
    </message>
    <message>
        <source>TotalNumber</source>
        <translation>TotalNumber</translation>
    </message>
    <message>
        <source>AcquisitionRate</source>
        <translation>AcquisitionRate</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>ErrorNumber</translation>
    </message>
    <message>
        <source>DisplayRate</source>
        <translation>DisplayRate</translation>
    </message>
    <message>
        <source>LineRate</source>
        <translation>LineRate</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>SubStatusBar</name>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Enter a property name</source>
        <translation>Enter a property name</translation>
    </message>
    <message>
        <source>Input parameter is empty.</source>
        <translation>Input parameter is empty.</translation>
    </message>
    <message>
        <source>Parameter is exist!</source>
        <translation>Parameter is exist!</translation>
    </message>
    <message>
        <source>The number of  user-defined additions cannot exceed five</source>
        <translation>The number of  user-defined additions cannot exceed five</translation>
    </message>
    <message>
        <source>Node not exist!</source>
        <translation>Node not exist!</translation>
    </message>
    <message>
        <source>TotalNumber</source>
        <translation>TotalNumber</translation>
    </message>
    <message>
        <source>AcquisitionRate</source>
        <translation>AcquisitionRate</translation>
    </message>
    <message>
        <source>TransRate</source>
        <translation>TransRate</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>ErrorNumber</translation>
    </message>
    <message>
        <source>DisplayRate</source>
        <translation>DisplayRate</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>POS</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>LineRate</source>
        <translation>LineRate</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Acq</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trans</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Res</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No room on the status bar for another item: untick one first.</source>
        <translation type="unfinished"></translation>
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
    <name>ToolPageWidgetItem</name>
    <message>
        <source>out of range: %1..%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a whole number: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>longer than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a step of %1 from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the camera refused the value: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WndBackgroundWidget</name>
    <message>
        <source>Full Screen  F11</source>
        <translation>Full Screen  F11</translation>
    </message>
    <message>
        <source>Exit Full Screen  ESC</source>
        <translation>Exit Full Screen  ESC</translation>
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
    <message>
        <source>save path</source>
        <translation>save path</translation>
    </message>
    <message>
        <source>select file</source>
        <translation>select file</translation>
    </message>
    <message numerus="yes">
        <source>%n attribute(s) could not be imported.</source>
        <translation>
            <numerusform>%n attribute(s) could not be imported.</numerusform>
            <numerusform>%n attribute(s) could not be imported.</numerusform>
        </translation>
    </message>
    <message>
        <source>Connecting Card...</source>
        <translation>Connecting Card...</translation>
    </message>
    <message>
        <source>Connecting card failed!</source>
        <translation>Connecting card failed!</translation>
    </message>
    <message>
        <source>Disconnecting Card...</source>
        <translation>Disconnecting Card...</translation>
    </message>
    <message>
        <source>Disconnecting card failed!</source>
        <translation>Disconnecting card failed!</translation>
    </message>
    <message>
        <source>The camera packet size is larger than the network card packet size. Please check if Jumbo Frames are enabled or adjust the camera packet size.</source>
        <translation>The camera packet size is larger than the network card packet size. Please check if Jumbo Frames are enabled or adjust the camera packet size.</translation>
    </message>
    <message>
        <source>Start grabbing failed!</source>
        <translation>Start grabbing failed!</translation>
    </message>
    <message>
        <source>Stop grabbing failed!</source>
        <translation>Stop grabbing failed!</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Driver not installed.</source>
        <translation>Driver not installed.</translation>
    </message>
    <message>
        <source>Save GeniCam config file</source>
        <translation>Save GeniCam config file</translation>
    </message>
    <message>
        <source>Save XML failed!</source>
        <translation>Save XML failed!</translation>
    </message>
    <message>
        <source>Save XML successfully!</source>
        <translation>Save XML successfully!</translation>
    </message>
    <message>
        <source>Exporting grabber config file...</source>
        <translation>Exporting grabber config file...</translation>
    </message>
    <message>
        <source>Exporting the config file failed!</source>
        <translation>Exporting the config file failed!</translation>
    </message>
    <message>
        <source>Config file exported successfully!</source>
        <translation>Config file exported successfully!</translation>
    </message>
    <message>
        <source>import path</source>
        <translation>import path</translation>
    </message>
    <message>
        <source>Importing grabber config file...</source>
        <translation>Importing grabber config file...</translation>
    </message>
    <message>
        <source>Importing the config file failed!</source>
        <translation>Importing the config file failed!</translation>
    </message>
    <message>
        <source>Config file imported successfully!</source>
        <translation>Config file imported successfully!</translation>
    </message>
    <message>
        <source>Connecting camera failed! The camera is not of the camera family this viewer serves: its description places the family&apos;s features elsewhere. The log names the feature that differs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera parameters could not be saved!</source>
        <translation>The camera parameters could not be saved!</translation>
    </message>
    <message>
        <source>The viewer settings could not be saved!</source>
        <translation>The viewer settings could not be saved!</translation>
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
<context>
    <name>statustable</name>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
</context>
<context>
    <name>IPInput</name>
    <message>
        <source>A number of an address has at most three digits: the %1 typed after %2 was not taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An address has four numbers: the &quot;.&quot; typed after the last one was not taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the digits 0 to 9 go into an address: &quot;%1&quot; was not taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither an address of four numbers nor digits that fit the field: nothing was pasted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text was not taken: only the digits 0 to 9 go into an address, at most three in each part.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
