<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutWidget</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>ZUB Camera Viewer</source>
        <translation>ZUB相机查看器</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Lyx camera suite</source>
        <translation>Lyx相机套件</translation>
    </message>
</context>
<context>
    <name>BatchIPConfigDlg</name>
    <message>
        <source>Batch IP setting</source>
        <translation>批量IP设置</translation>
    </message>
</context>
<context>
    <name>BatchIPConfigWidgetClass</name>
    <message>
        <source>The start IP address is not valid.</source>
        <translation>起始 IP 地址无效。</translation>
    </message>
    <message>
        <source>It ends in 255: no camera address follows it in its block.</source>
        <translation>它以 255 结尾：其地址段中其后再无相机地址。</translation>
    </message>
    <message>
        <source>the network adapter %1</source>
        <translation>网卡 %1</translation>
    </message>
    <message>
        <source>the camera %1</source>
        <translation>相机 %1</translation>
    </message>
    <message>
        <source>Network Adapter:</source>
        <translation>网卡：</translation>
    </message>
    <message>
        <source>IP Config:</source>
        <translation>IP配置：</translation>
    </message>
    <message>
        <source>Start IP</source>
        <translation>起始IP</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>no free address left in the subnet</source>
        <translation>子网中已无空闲地址</translation>
    </message>
    <message>
        <source>Applying...</source>
        <translation>正在应用...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Batch IP setting</source>
        <translation>批量IP设置</translation>
    </message>
    <message>
        <source>the camera refused %1 (%2)</source>
        <translation>相机拒绝了 %1 (%2)</translation>
    </message>
    <message>
        <source>These cameras kept their addresses:
%1</source>
        <translation>以下相机保留了原地址：
%1</translation>
    </message>
</context>
<context>
    <name>CBaseDialog</name>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Image (*.png *.bmp *.jpg)</source>
        <translation>图像 (*.png *.bmp *.jpg)</translation>
    </message>
</context>
<context>
    <name>CMessageBox</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>COperationTipWidget</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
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
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CToolPage</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CameraResetDialog</name>
    <message>
        <source>Camera Reset</source>
        <translation>相机复位</translation>
    </message>
</context>
<context>
    <name>CameraResetWidget</name>
    <message>
        <source>Select dir</source>
        <translation>选择目录</translation>
    </message>
</context>
<context>
    <name>CameraResetWidgetClass</name>
    <message>
        <source>CameraResetWidget</source>
        <translation>相机复位</translation>
    </message>
    <message>
        <source>Camera Select</source>
        <translation>相机选择</translation>
    </message>
    <message>
        <source>Backup Parameters</source>
        <translation>备份参数</translation>
    </message>
    <message>
        <source>Backup Path</source>
        <translation>备份路径</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Backup File Name</source>
        <translation>备份文件名</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CameraWnd</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CommandTool</name>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Import Attribute</source>
        <translation>导入属性</translation>
    </message>
    <message>
        <source>Export Attribute</source>
        <translation>导出属性</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>布局</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Export GenICam XML</source>
        <translation>导出 GenICam XML</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>设备详情</translation>
    </message>
    <message>
        <source>Common Attribute</source>
        <translation>常用属性</translation>
    </message>
    <message>
        <source>All Attribute</source>
        <translation>全部属性</translation>
    </message>
    <message>
        <source>Image Save</source>
        <translation>图像保存</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Cache Option</source>
        <translation>缓存选项</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Single Layout</source>
        <translation>单画面</translation>
    </message>
    <message>
        <source>Two Layout</source>
        <translation>两画面</translation>
    </message>
    <message>
        <source>Four Layout</source>
        <translation>四画面</translation>
    </message>
    <message>
        <source>Nine Layout</source>
        <translation>九画面</translation>
    </message>
    <message>
        <source>Sixteen Layout</source>
        <translation>十六画面</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Help Document</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>Export XML</source>
        <translation>导出XML</translation>
    </message>
    <message>
        <source>Import Image</source>
        <translation>导入图像</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>监视</translation>
    </message>
    <message>
        <source>Project Setting</source>
        <translation>工程设置</translation>
    </message>
    <message>
        <source>Camera Reset</source>
        <translation>相机复位</translation>
    </message>
    <message>
        <source>Driver Manager</source>
        <translation>驱动管理</translation>
    </message>
    <message>
        <source>Bandwidth Manager</source>
        <translation>带宽管理</translation>
    </message>
    <message>
        <source>NIC Manager</source>
        <translation>网卡管理</translation>
    </message>
    <message>
        <source>IP Config</source>
        <translation>IP配置</translation>
    </message>
</context>
<context>
    <name>CommonConfigPage</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Capture Save</source>
        <translation>采集保存</translation>
    </message>
    <message>
        <source>Path Setting</source>
        <translation>路径设置</translation>
    </message>
    <message>
        <source>Auto Save</source>
        <translation>自动保存</translation>
    </message>
    <message>
        <source>If disabled, you need to set the path manually.</source>
        <translation>若禁用，需要手动设置路径。</translation>
    </message>
    <message>
        <source>Default Save Path</source>
        <translation>默认保存路径</translation>
    </message>
    <message>
        <source>C:\Program Files\Tavrelin</source>
        <translation>C:\Program Files\Tavrelin</translation>
    </message>
    <message>
        <source>select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Common Setting</source>
        <translation>通用设置</translation>
    </message>
    <message>
        <source>2D Image Save Format</source>
        <translation>2D图像保存格式</translation>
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
        <translation>轮廓保存格式</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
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
        <translation>亮度</translation>
    </message>
    <message>
        <source>3D Image Save Format</source>
        <translation>3D图像保存格式</translation>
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
        <translation>文件保存格式</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>前缀</translation>
    </message>
    <message>
        <source>PIC</source>
        <translation>PIC</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Prefix_DateTime_Index</source>
        <translation>前缀_日期时间_序号</translation>
    </message>
    <message>
        <source>Prefix_DateTime</source>
        <translation>前缀_日期时间</translation>
    </message>
    <message>
        <source>Prefix_Index</source>
        <translation>前缀_序号</translation>
    </message>
    <message>
        <source>Multi Save Setting</source>
        <translation>连续保存设置</translation>
    </message>
    <message>
        <source>Save Count</source>
        <translation>保存张数</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Image Save</source>
        <translation>图像保存</translation>
    </message>
    <message>
        <source>Default Path Setting</source>
        <translation>默认路径设置</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Image Format</source>
        <translation>图像格式</translation>
    </message>
    <message>
        <source>Bitmap(*.bmp)</source>
        <translation>位图(*.bmp)</translation>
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
        <translation>图像质量</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>File Naming Settings</source>
        <translation>文件命名设置</translation>
    </message>
    <message>
        <source>Example: PIC_20230729_1</source>
        <translation>示例：PIC_20230729_1</translation>
    </message>
    <message>
        <source>Storage mode</source>
        <translation>存储方式</translation>
    </message>
    <message>
        <source>By frame</source>
        <translation>按帧</translation>
    </message>
    <message>
        <source>By time</source>
        <translation>按时间</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source> Save the image interval range：0-50000(frame)</source>
        <translation> 保存图像间隔范围：0-50000(帧)</translation>
    </message>
    <message>
        <source>Save Count Limit</source>
        <translation>保存张数上限</translation>
    </message>
    <message>
        <source> Save the image count range：1-50000(frame)</source>
        <translation> 保存图像张数范围：1-50000(帧)</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>Time Limit</source>
        <translation>时间上限</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Video Setting</source>
        <translation>录像设置</translation>
    </message>
    <message>
        <source>Video Format</source>
        <translation>录像格式</translation>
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
        <translation>录像质量</translation>
    </message>
    <message>
        <source>File Naming Setting</source>
        <translation>文件命名设置</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>example: Video_20230729_1</source>
        <translation>示例：Video_20230729_1</translation>
    </message>
    <message>
        <source>Recording Rate</source>
        <translation>录制帧率</translation>
    </message>
    <message>
        <source>Frame Rate</source>
        <translation>帧率</translation>
    </message>
    <message>
        <source>Raw frame rate</source>
        <translation>原始帧率</translation>
    </message>
    <message>
        <source>Custom frame rate</source>
        <translation>自定义帧率</translation>
    </message>
    <message>
        <source>Frame rate range：1-500(fps)</source>
        <translation>帧率范围：1-500(fps)</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>缓存</translation>
    </message>
    <message>
        <source>Stream Cache Count</source>
        <translation>取流缓存个数</translation>
    </message>
    <message>
        <source> (1~200)</source>
        <translation> (1~200)</translation>
    </message>
    <message>
        <source>Video/Save Cache Count</source>
        <translation>录像/保存缓存个数</translation>
    </message>
    <message>
        <source> (1~10000)</source>
        <translation> (1~10000)</translation>
    </message>
    <message>
        <source>Increasing the number of caches can avoid losing frames at high frame rates, and use the picture more smoothly, but it also occupies more memory to a certain extent, which will increase the delay.In the case of high frame rateand low cache size, more than 8 caches are usually used.In the case of low frame rateand high cache size(4 caches are recommended), frame loss is not easy and memoryand delay are saved.</source>
        <translation>增加缓存个数可以避免高帧率下丢帧，画面更流畅，但也会在一定程度上占用更多内存并增加延时。高帧率、小图像时通常使用8个以上缓存；低帧率、大图像时（建议4个缓存）不易丢帧，并可节省内存和延时。</translation>
    </message>
    <message>
        <source>Increasing the number of cache nodes prevents frame loss at a high frame rate. If this parameter is increased, frame loss occurs due to low disk read/write speed and insufficient cache space.It can save as many images as possible, but it also takes up more memory and increases latency to some extent.</source>
        <translation>增加缓存节点个数可防止高帧率下丢帧。磁盘读写速度低、缓存空间不足时会丢帧，增大此参数可尽可能多地保存图像，但也会在一定程度上占用更多内存并增加延时。</translation>
    </message>
    <message>
        <source>Select path</source>
        <translation>选择路径</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>示例</translation>
    </message>
</context>
<context>
    <name>CrossConfigWidget</name>
    <message>
        <source>Choose color</source>
        <translation>选择颜色</translation>
    </message>
</context>
<context>
    <name>CrossConfigWidgetClass</name>
    <message>
        <source>CrossConfigWidget</source>
        <translation>十字线设置</translation>
    </message>
    <message>
        <source>WndCoordinate</source>
        <translation>窗口坐标</translation>
    </message>
    <message>
        <source>ImageCoordinate</source>
        <translation>图像坐标</translation>
    </message>
    <message>
        <source>PosX</source>
        <translation>X坐标</translation>
    </message>
    <message>
        <source>PosY</source>
        <translation>Y坐标</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>CustomLabel</name>
    <message>
        <source>LostNumber</source>
        <translation>丢帧数</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>错误帧数</translation>
    </message>
    <message>
        <source>DeviceTemperature</source>
        <translation>温度</translation>
    </message>
</context>
<context>
    <name>DeviceDetilWidget</name>
    <message>
        <source>Adpter Mac</source>
        <translation>网卡MAC</translation>
    </message>
    <message>
        <source>Adpter IP</source>
        <translation>网卡IP</translation>
    </message>
    <message>
        <source>Adpter Mask</source>
        <translation>网卡子网掩码</translation>
    </message>
    <message>
        <source>Adpter Gateway</source>
        <translation>网卡网关</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>厂商</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Bus number</source>
        <translation>总线号</translation>
    </message>
    <message>
        <source>Link speed</source>
        <translation>链路速度</translation>
    </message>
    <message>
        <source>Link width</source>
        <translation>链路宽度</translation>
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
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>DeviceVersion</source>
        <translation>设备版本</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>设备详情</translation>
    </message>
    <message>
        <source>InterfaceInfo</source>
        <translation>接口信息</translation>
    </message>
    <message>
        <source>Adpter Speed</source>
        <translation>网卡速率</translation>
    </message>
    <message>
        <source>DeviceInfo</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Connection status</source>
        <translation>连接状态</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>IPConfig</source>
        <translation>IP配置</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>有效</translation>
    </message>
    <message>
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>Device firmware version</source>
        <translation>设备固件版本</translation>
    </message>
    <message>
        <source>%1Mbps</source>
        <translation>%1Mbps</translation>
    </message>
    <message>
        <source>%1Gbps</source>
        <translation>%1Gbps</translation>
    </message>
</context>
<context>
    <name>DeviceDetilWidgetClass</name>
    <message>
        <source>DeviceDetilWidget</source>
        <translation>设备详情</translation>
    </message>
    <message>
        <source>Device Detail</source>
        <translation>设备详情</translation>
    </message>
</context>
<context>
    <name>DeviceListCardItemWidgetClass</name>
    <message>
        <source>DeviceListCardItemWidget</source>
        <translation>采集卡</translation>
    </message>
</context>
<context>
    <name>DeviceListItemWidgetClass</name>
    <message>
        <source>DeviceListItemWidget</source>
        <translation>设备</translation>
    </message>
</context>
<context>
    <name>DeviceListTLHeadWidgetClass</name>
    <message>
        <source>DeviceListTLHeadWidget</source>
        <translation>传输层</translation>
    </message>
</context>
<context>
    <name>DeviceListWidget</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Start grabing</source>
        <translation>开始采集</translation>
    </message>
    <message>
        <source>Stop grabing</source>
        <translation>停止采集</translation>
    </message>
    <message>
        <source>IP config</source>
        <translation>IP配置</translation>
    </message>
    <message>
        <source>User-defined device name</source>
        <translation>自定义设备名称</translation>
    </message>
    <message>
        <source>Export attribute</source>
        <translation>导出属性</translation>
    </message>
    <message>
        <source>Import attribute</source>
        <translation>导入属性</translation>
    </message>
    <message>
        <source>Save GenICam XML</source>
        <translation>保存GenICam XML</translation>
    </message>
    <message>
        <source>Export grabber config file</source>
        <translation>导出采集卡配置文件</translation>
    </message>
    <message>
        <source>Import grabber config file</source>
        <translation>导入采集卡配置文件</translation>
    </message>
</context>
<context>
    <name>DeviceListWidgetClass</name>
    <message>
        <source>DeviceListWidget</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Devices List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Batch Connect</source>
        <translation>批量连接</translation>
    </message>
    <message>
        <source>Batch Disconnect</source>
        <translation>批量断开</translation>
    </message>
    <message>
        <source>Batch Start Grab</source>
        <translation>批量开始采集</translation>
    </message>
    <message>
        <source>Batch Stop Grab</source>
        <translation>批量停止采集</translation>
    </message>
    <message>
        <source>Open Device</source>
        <translation>打开设备</translation>
    </message>
    <message>
        <source>Start Grab</source>
        <translation>开始采集</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeDialog</name>
    <message>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Would you like to end this upgrade session?</source>
        <translation>是否结束本次升级？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeWidget</name>
    <message>
        <source>Please Select the file that you want to upgrade</source>
        <translation>请选择要升级的文件</translation>
    </message>
    <message>
        <source>Bin Files(*.bin)</source>
        <translation>Bin文件(*.bin)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Upgrade failure, check the upgrade file and try again.</source>
        <translation>升级失败，请检查升级文件后重试。</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>Upgrade success, please restart the camera.</source>
        <translation>升级成功，请重启相机。</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgradeWidgetClass</name>
    <message>
        <source>FirmwareUpgradeWidget</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>Update file (*.bin)</source>
        <translation>升级文件 (*.bin)</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Please keep the camera connection, disconnect camera and restart it after upgrade completion.</source>
        <translation>升级过程中请保持相机连接，升级完成后断开相机并重启。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FloatAreaWidget</name>
    <message>
        <source>FloatAreaWidget</source>
        <translation>浮动区域</translation>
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
        <translation type="vanished">窗体</translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="vanished">设备</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Deadly</source>
        <translation>致命</translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="vanished">保存</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="vanished">清空</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>设备名称：</translation>
    </message>
    <message>
        <source>Info Type:</source>
        <translation>信息类型：</translation>
    </message>
    <message>
        <source>Save Log</source>
        <translation>保存日志</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>清空日志</translation>
    </message>
    <message>
        <source>LogPage</source>
        <translation>日志页面</translation>
    </message>
</context>
<context>
    <name>GreyHistogramWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>MinGrey</source>
        <translation>最小灰度</translation>
    </message>
    <message>
        <source>MaxGrey</source>
        <translation>最大灰度</translation>
    </message>
    <message>
        <source>AverageGrey</source>
        <translation>平均灰度</translation>
    </message>
    <message>
        <source>Std.Deviation</source>
        <translation>标准差</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Line Peofile</source>
        <translation>行剖面</translation>
    </message>
    <message>
        <source>Column Profile</source>
        <translation>列剖面</translation>
    </message>
    <message>
        <source>ROI Shape</source>
        <translation>ROI形状</translation>
    </message>
    <message>
        <source>Measure Position</source>
        <translation>测量位置</translation>
    </message>
    <message>
        <source>CenterX</source>
        <translation>中心X</translation>
    </message>
    <message>
        <source>CenterY</source>
        <translation>中心Y</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>PosX</source>
        <translation>X坐标</translation>
    </message>
    <message>
        <source>PosY</source>
        <translation>Y坐标</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
</context>
<context>
    <name>GridConfigWidgetClass</name>
    <message>
        <source>GridConfigWidget</source>
        <translation>网格设置</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>LineSpace</source>
        <translation>线间距</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>线条颜色</translation>
    </message>
</context>
<context>
    <name>HistogramPlot</name>
    <message>
        <source>X-axis</source>
        <translation>X轴</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>列</translation>
    </message>
</context>
<context>
    <name>HistogramSubFrame</name>
    <message>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
</context>
<context>
    <name>IPConfigWidget</name>
    <message>
        <source>IPConfigWidget</source>
        <translation>IP配置</translation>
    </message>
    <message>
        <source>Static IP</source>
        <translation>静态IP</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The entered IP address for the camera conflicts with the addresses of other devices in the local area network. It is recommended to enter it again.</source>
        <translation>输入的相机IP地址与局域网内其他设备的地址冲突，建议重新输入。</translation>
    </message>
    <message>
        <source>The entered IP address for the camera is not in the same network segment as the local network interface. It is recommended to enter it again.</source>
        <translation>输入的相机IP地址与本地网卡不在同一网段，建议重新输入。</translation>
    </message>
    <message>
        <source>The entered camera IP address is incorrect. It is recommended to enter it again.</source>
        <translation>输入的相机IP地址不正确，建议重新输入。</translation>
    </message>
    <message>
        <source>The entered gateway is not in the same network segment as the local gateway. It is recommended to enter it again.</source>
        <translation>输入的网关与本地网关不在同一网段，建议重新输入。</translation>
    </message>
    <message>
        <source>The entered mask is not a valid subnet mask. It is recommended to enter it again.</source>
        <translation>输入的子网掩码无效，建议重新输入。</translation>
    </message>
</context>
<context>
    <name>Image2DWnd</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Start Grab</source>
        <translation>开始采集</translation>
    </message>
    <message>
        <source>Stop Grab</source>
        <translation>停止采集</translation>
    </message>
    <message>
        <source>Single Save</source>
        <translation>单帧保存</translation>
    </message>
    <message>
        <source>Multiframe Save</source>
        <translation>多帧保存</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>Show Cross</source>
        <translation>显示十字线</translation>
    </message>
    <message>
        <source>Show Grid</source>
        <translation>显示网格</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
<context>
    <name>ImageMultiSaveInfoWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>张图片</translation>
    </message>
    <message>
        <source>Cache usage rate</source>
        <translation>缓存使用率</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>已处理帧数</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>已丢弃帧数</translation>
    </message>
</context>
<context>
    <name>ImageWnd</name>
    <message>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>无相机</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>Measure Length</source>
        <translation>长度测量</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>Dir is not exist</source>
        <translation>目录不存在</translation>
    </message>
    <message>
        <source>Select a folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>Create dir failed!</source>
        <translation>创建目录失败！</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Bitmap (*.bmp);;Jpg (*.jpg);;Png (*.png);;TIFF (*.tif);;RAW (*.raw)</source>
        <translation>位图 (*.bmp);;Jpg (*.jpg);;Png (*.png);;TIFF (*.tif);;RAW (*.raw)</translation>
    </message>
    <message>
        <source>Recording failure, current frame rate is zero.</source>
        <translation>录像失败，当前帧率为零。</translation>
    </message>
    <message>
        <source>Picture saved.</source>
        <translation>图片已保存。</translation>
    </message>
    <message>
        <source>Picture saving failure!</source>
        <translation>图片保存失败！</translation>
    </message>
    <message>
        <source>Video saved.</source>
        <translation>视频已保存。</translation>
    </message>
    <message numerus="yes">
        <source>Video saved; %n frame(s) could not be encoded and were left out.</source>
        <translation>
            <numerusform>视频已保存；%n 帧无法编码，已略去。</numerusform>
        </translation>
    </message>
    <message>
        <source>Save video failed</source>
        <translation>视频保存失败</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>IpConfigDlg</name>
    <message>
        <source>It is the camera&apos;s own IP address.</source>
        <translation>它是相机自己的 IP 地址。</translation>
    </message>
    <message>
        <source>No address is left for the camera %1: the range runs past the last host of its subnet.</source>
        <translation>相机 %1 已无可用地址：地址范围超出了其子网的最后一个主机地址。</translation>
    </message>
    <message>
        <source>The address %1 planned for the camera %2 is already used by %3.</source>
        <translation>为相机 %2 规划的地址 %1 已被%3使用。</translation>
    </message>
    <message>
        <source>The address %1 would go to two cameras, %2 and %3.</source>
        <translation>地址 %1 将分配给两台相机：%2 和 %3。</translation>
    </message>
    <message>
        <source>The gateway %1 is the address planned for the camera %2.</source>
        <translation>网关 %1 是为相机 %2 规划的地址。</translation>
    </message>
    <message>
        <source>IP Config</source>
        <translation>IP配置</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>IP conflict.</source>
        <translation>IP冲突。</translation>
    </message>
    <message>
        <source>The subnet mask is not valid.</source>
        <translation>子网掩码无效。</translation>
    </message>
    <message>
        <source>The camera uses the new IP address, but could not store it: it returns to its previous address when restarted.</source>
        <translation>相机已使用新IP地址，但未能保存：重启后将恢复原地址。</translation>
    </message>
    <message>
        <source>Modify camera IP failed.</source>
        <translation>修改相机IP失败。</translation>
    </message>
    <message>
        <source>Camera IP configuration...</source>
        <translation>正在配置相机IP...</translation>
    </message>
    <message>
        <source>The IP address is not complete.</source>
        <translation>IP地址不完整。</translation>
    </message>
    <message>
        <source>Addresses 0.x.x.x stand for this network, not for a device.</source>
        <translation>0.x.x.x 地址表示本网络，不能用作设备地址。</translation>
    </message>
    <message>
        <source>Addresses 127.x.x.x are the computer&apos;s own loopback addresses.</source>
        <translation>127.x.x.x 是本机的回环地址。</translation>
    </message>
    <message>
        <source>Addresses 224.x.x.x to 239.x.x.x are multicast groups, not devices.</source>
        <translation>224.x.x.x 至 239.x.x.x 是组播地址，不能用作设备地址。</translation>
    </message>
    <message>
        <source>255.255.255.255 is the broadcast address.</source>
        <translation>255.255.255.255 是广播地址。</translation>
    </message>
    <message>
        <source>Addresses 240.x.x.x and above are reserved.</source>
        <translation>240.x.x.x 及以上地址为保留地址。</translation>
    </message>
    <message>
        <source>The IP address is the network address of its subnet.</source>
        <translation>该IP地址是其子网的网络地址。</translation>
    </message>
    <message>
        <source>The IP address is the broadcast address of its subnet.</source>
        <translation>该IP地址是其子网的广播地址。</translation>
    </message>
    <message>
        <source>No camera can use the IP address %1.</source>
        <translation>任何相机都不能使用 IP 地址 %1。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from 0 to 255.</source>
        <translation>“%1”不是 0 到 255 之间的数字。</translation>
    </message>
    <message>
        <source>%1 is above 255, the largest number of an address.</source>
        <translation>%1 大于 255，地址中的数字最大为 255。</translation>
    </message>
    <message>
        <source>A number of the mask is missing.</source>
        <translation>掩码缺少数字。</translation>
    </message>
    <message>
        <source>A mask of zeros puts every address into one subnet.</source>
        <translation>全零掩码会把所有地址放进同一个子网。</translation>
    </message>
    <message>
        <source>Its ones do not all stand left of its zeros.</source>
        <translation>掩码中的 1 没有全部位于 0 的左边。</translation>
    </message>
    <message>
        <source>A number of the gateway is missing.</source>
        <translation>网关缺少数字。</translation>
    </message>
    <message>
        <source>It is not in the subnet of the IP address %1 with the mask %2.</source>
        <translation>它不在 IP 地址 %1（掩码 %2）所在的子网中。</translation>
    </message>
    <message>
        <source>It is the network address of the subnet.</source>
        <translation>它是该子网的网络地址。</translation>
    </message>
    <message>
        <source>It is the broadcast address of the subnet.</source>
        <translation>它是该子网的广播地址。</translation>
    </message>
    <message>
        <source>The camera cannot use the gateway %1.</source>
        <translation>相机不能使用网关 %1。</translation>
    </message>
</context>
<context>
    <name>LogInterface</name>
    <message>
        <source>... (%1 more characters)</source>
        <translation>……（另有 %1 个字符）</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV文件 (*.csv)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Save log failed!</source>
        <translation>保存日志失败！</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Deadly</source>
        <translation>致命</translation>
    </message>
    <message>
        <source>Open camera success, cost time = %1</source>
        <translation>打开相机成功，耗时 = %1</translation>
    </message>
    <message>
        <source>Open camera success...</source>
        <translation>打开相机成功...</translation>
    </message>
    <message>
        <source>Open camera failed, ret = %1</source>
        <translation>打开相机失败，返回值 = %1</translation>
    </message>
    <message>
        <source>Open card success, cost time = %1</source>
        <translation>打开采集卡成功，耗时 = %1</translation>
    </message>
    <message>
        <source>Failed to open the camera, errorcode = %1</source>
        <translation>打开相机失败，错误码 = %1</translation>
    </message>
    <message>
        <source>Failed to open the camera. The camera is already open.</source>
        <translation>打开相机失败：相机已打开。</translation>
    </message>
    <message>
        <source>Failed to open the camera, camera node map is NULL</source>
        <translation>打开相机失败：相机节点表为空</translation>
    </message>
    <message>
        <source>Failed to open the card, card node map is NULL</source>
        <translation>打开采集卡失败：采集卡节点表为空</translation>
    </message>
    <message>
        <source>Failed to close the camera. Handle is NULL.</source>
        <translation>关闭相机失败：句柄为空。</translation>
    </message>
    <message>
        <source>Close camera success!</source>
        <translation>关闭相机成功！</translation>
    </message>
    <message>
        <source>Close camera failed, ret = %1</source>
        <translation>关闭相机失败，返回值 = %1</translation>
    </message>
    <message>
        <source>Close card success...</source>
        <translation>关闭采集卡成功...</translation>
    </message>
    <message>
        <source>Close card failed, ret = %1</source>
        <translation>关闭采集卡失败，返回值 = %1</translation>
    </message>
    <message>
        <source>Camera is lost.</source>
        <translation>相机已断开。</translation>
    </message>
    <message>
        <source>Failed to GetNodeValue. nodeName = %1, message = %2</source>
        <translation>读取节点值失败。节点名 = %1，信息 = %2</translation>
    </message>
    <message>
        <source>Failed to SetNodeValue. nodeName = %1, message = %2</source>
        <translation>设置节点值失败。节点名 = %1，信息 = %2</translation>
    </message>
    <message>
        <source>Failed to GetIntNodeInfo. nodeName = %1, message = %2</source>
        <translation>读取整型节点信息失败。节点名 = %1，信息 = %2</translation>
    </message>
    <message>
        <source>Failed to get XML. Handle is NULL.</source>
        <translation>获取描述文件失败：句柄为空。</translation>
    </message>
    <message>
        <source>Set camera ip failed, ip = %1, mask = %2, gateway = %3, ret = %4</source>
        <translation>设置相机 IP 失败，IP = %1，掩码 = %2，网关 = %3，返回值 = %4</translation>
    </message>
    <message>
        <source>Set camera image mode %1 failed!</source>
        <translation>设置相机图像模式 %1 失败！</translation>
    </message>
    <message>
        <source>Saving the camera parameters failed</source>
        <translation>保存相机参数失败</translation>
    </message>
    <message>
        <source>Ip conflict.Please check if there are devices with the same IP address.</source>
        <translation>IP 冲突。请检查是否有相同 IP 地址的设备。</translation>
    </message>
    <message>
        <source>Failed to start grab. The camera is grabbing.</source>
        <translation>开始采集失败：相机正在采集。</translation>
    </message>
    <message>
        <source>Failed to start grab, errorcode = %1</source>
        <translation>开始采集失败，错误码 = %1</translation>
    </message>
    <message>
        <source>Start grab image...</source>
        <translation>开始采集图像...</translation>
    </message>
    <message>
        <source>Failed to stop grab.</source>
        <translation>停止采集失败。</translation>
    </message>
    <message>
        <source>Stop grab image...</source>
        <translation>停止采集图像...</translation>
    </message>
    <message>
        <source>The frame id increment is not 1, pre id = %1, current id = %2, lost = %3</source>
        <translation>帧号增量不为 1，上一帧号 = %1，当前帧号 = %2，丢失 = %3</translation>
    </message>
    <message>
        <source>The frame id increment wrong, pre id = %1, current id = %2, lost = %3</source>
        <translation>帧号增量错误，上一帧号 = %1，当前帧号 = %2，丢失 = %3</translation>
    </message>
    <message>
        <source>Incomplete frame, frameId = %1</source>
        <translation>不完整帧，帧号 = %1</translation>
    </message>
    <message>
        <source>Failed to get image, errorcode = %1, frameId = %2</source>
        <translation>获取图像失败，错误码 = %1，帧号 = %2</translation>
    </message>
    <message>
        <source>BatchNumber 0 holds no profile, one profile per buffer is assumed.</source>
        <translation>BatchNumber 为 0 时不含轮廓，按每个缓冲区一条轮廓处理。</translation>
    </message>
    <message>
        <source>Set %1 value failed, message = %2</source>
        <translation>设置 %1 的值失败，信息 = %2</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
</context>
<context>
    <name>LoginWidget</name>
    <message>
        <source>Password error, try again.</source>
        <translation>密码错误，请重试。</translation>
    </message>
</context>
<context>
    <name>LoginWidgetClass</name>
    <message>
        <source>LoginWidget</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
</context>
<context>
    <name>MeasureLengthDialog</name>
    <message>
        <source>Measure Length</source>
        <translation>长度测量</translation>
    </message>
</context>
<context>
    <name>MeasureLengthWidgetClass</name>
    <message>
        <source>MeasureLengthWidget</source>
        <translation>长度测量</translation>
    </message>
    <message>
        <source>One Pixel Length:</source>
        <translation>单像素长度：</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Pixel Start Point:</source>
        <translation>像素起点：</translation>
    </message>
    <message>
        <source>Pixel Stop Point:</source>
        <translation>像素终点：</translation>
    </message>
    <message>
        <source>Horizontal Length:</source>
        <translation>水平长度：</translation>
    </message>
    <message>
        <source>Vertical Length:</source>
        <translation>垂直长度：</translation>
    </message>
    <message>
        <source>Cartesian Length:</source>
        <translation>直线长度：</translation>
    </message>
</context>
<context>
    <name>ParamterWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Pannel</source>
        <translation>面板</translation>
    </message>
    <message>
        <source>first</source>
        <translation>第一页</translation>
    </message>
    <message>
        <source>second</source>
        <translation>第二页</translation>
    </message>
    <message>
        <source>third</source>
        <translation>第三页</translation>
    </message>
    <message>
        <source>fourth</source>
        <translation>第四页</translation>
    </message>
    <message>
        <source>All Attribute</source>
        <translation>全部属性</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Please input paramter name</source>
        <translation>请输入参数名称</translation>
    </message>
    <message>
        <source>User Level</source>
        <translation>用户级别</translation>
    </message>
    <message>
        <source>Beginner</source>
        <translation>初级</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>专家</translation>
    </message>
    <message>
        <source>Guru</source>
        <translation>大师</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
</context>
<context>
    <name>ProfilePlot</name>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="vanished">设备</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Level</source>
        <translation type="vanished">级别</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Information Type</source>
        <translation>信息类型</translation>
    </message>
</context>
<context>
    <name>StatusTable</name>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Enter a property name</source>
        <translation>输入属性名</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>带宽</translation>
    </message>
    <message>
        <source>Input parameter is empty.</source>
        <translation>输入参数为空。</translation>
    </message>
    <message>
        <source>The number of user-defined additions cannot exceed five</source>
        <translation>自定义添加的个数不能超过五个</translation>
    </message>
    <message>
        <source>Parameter already exists!</source>
        <translation>参数已存在！</translation>
    </message>
    <message>
        <source>Node not exist!</source>
        <translation>节点不存在！</translation>
    </message>
    <message>
        <source>DeviceId</source>
        <translation>设备ID</translation>
    </message>
    <message>
        <source>TotalNumber</source>
        <translation>总帧数</translation>
    </message>
    <message>
        <source>AcquisitionRate</source>
        <translation>采集帧率</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>错误帧数</translation>
    </message>
    <message>
        <source>DisplayRate</source>
        <translation>显示帧率</translation>
    </message>
    <message>
        <source>LineRate</source>
        <translation>行频</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>设备温度</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>SubStatusBar</name>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Enter a property name</source>
        <translation>输入属性名</translation>
    </message>
    <message>
        <source>Input parameter is empty.</source>
        <translation>输入参数为空。</translation>
    </message>
    <message>
        <source>Parameter is exist!</source>
        <translation>参数已存在！</translation>
    </message>
    <message>
        <source>The number of  user-defined additions cannot exceed five</source>
        <translation>自定义添加的个数不能超过五个</translation>
    </message>
    <message>
        <source>Node not exist!</source>
        <translation>节点不存在！</translation>
    </message>
    <message>
        <source>TotalNumber</source>
        <translation>总帧数</translation>
    </message>
    <message>
        <source>AcquisitionRate</source>
        <translation>采集帧率</translation>
    </message>
    <message>
        <source>TransRate</source>
        <translation>传输速率</translation>
    </message>
    <message>
        <source>ErrorNumber</source>
        <translation>错误帧数</translation>
    </message>
    <message>
        <source>DisplayRate</source>
        <translation>显示帧率</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>LineRate</source>
        <translation>行频</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>设备温度</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>帧数</translation>
    </message>
    <message>
        <source>Acq</source>
        <translation>采集</translation>
    </message>
    <message>
        <source>Trans</source>
        <translation>传输</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Disp</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Res</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>行频</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>No room on the status bar for another item: untick one first.</source>
        <translation>状态栏已没有位置显示更多项：请先取消勾选一项。</translation>
    </message>
</context>
<context>
    <name>ToolPageWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>ToolPageWidgetItem</name>
    <message>
        <source>out of range: %1..%2</source>
        <translation>超出范围：%1..%2</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>不是数字</translation>
    </message>
    <message>
        <source>not a whole number: %1</source>
        <translation>不是整数：%1</translation>
    </message>
    <message>
        <source>longer than %1 bytes</source>
        <translation>超过 %1 字节</translation>
    </message>
    <message>
        <source>not a step of %1 from %2</source>
        <translation>不在步长上：从 %2 起每 %1 一档</translation>
    </message>
    <message>
        <source>the camera refused the value: %1</source>
        <translation>相机拒绝了该值：%1</translation>
    </message>
</context>
<context>
    <name>WndBackgroundWidget</name>
    <message>
        <source>Full Screen  F11</source>
        <translation>全屏  F11</translation>
    </message>
    <message>
        <source>Exit Full Screen  ESC</source>
        <translation>退出全屏  ESC</translation>
    </message>
</context>
<context>
    <name>ZUBCameraViewerMain</name>
    <message>
        <source>Connecting Camera...</source>
        <translation>正在连接相机...</translation>
    </message>
    <message>
        <source>Disconnecting Camera...</source>
        <translation>正在断开相机...</translation>
    </message>
    <message>
        <source>Connecting camera failed!</source>
        <translation>连接相机失败！</translation>
    </message>
    <message>
        <source>Disconnecting camera failed!</source>
        <translation>断开相机失败！</translation>
    </message>
    <message>
        <source>Start Grabbing...</source>
        <translation>正在开始采集...</translation>
    </message>
    <message>
        <source>Stop Grabbing...</source>
        <translation>正在停止采集...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The camera is disconnected!</source>
        <translation>相机已断开！</translation>
    </message>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>Exporting attribute...</source>
        <translation>正在导出属性...</translation>
    </message>
    <message>
        <source>Importing attribute...</source>
        <translation>正在导入属性...</translation>
    </message>
    <message>
        <source>Attribute exported successfully!</source>
        <translation>属性导出成功！</translation>
    </message>
    <message>
        <source>Attribute imported successfully!</source>
        <translation>属性导入成功！</translation>
    </message>
    <message>
        <source>Exporting attribute failed!</source>
        <translation>属性导出失败！</translation>
    </message>
    <message>
        <source>Valid nodes not exist.</source>
        <translation>不存在有效节点。</translation>
    </message>
    <message>
        <source>The attribute import was stopped.</source>
        <translation>属性导入已停止。</translation>
    </message>
    <message>
        <source>save path</source>
        <translation>保存路径</translation>
    </message>
    <message>
        <source>select file</source>
        <translation>选择文件</translation>
    </message>
    <message numerus="yes">
        <source>%n attribute(s) could not be imported.</source>
        <translation>
            <numerusform>%n 个属性无法导入。</numerusform>
        </translation>
    </message>
    <message>
        <source>Connecting Card...</source>
        <translation>正在连接采集卡...</translation>
    </message>
    <message>
        <source>Connecting card failed!</source>
        <translation>连接采集卡失败！</translation>
    </message>
    <message>
        <source>Disconnecting Card...</source>
        <translation>正在断开采集卡...</translation>
    </message>
    <message>
        <source>Disconnecting card failed!</source>
        <translation>断开采集卡失败！</translation>
    </message>
    <message>
        <source>The camera packet size is larger than the network card packet size. Please check if Jumbo Frames are enabled or adjust the camera packet size.</source>
        <translation>相机包大小大于网卡包大小，请检查是否开启巨型帧或调整相机包大小。</translation>
    </message>
    <message>
        <source>Start grabbing failed!</source>
        <translation>开始采集失败！</translation>
    </message>
    <message>
        <source>Stop grabbing failed!</source>
        <translation>停止采集失败！</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Driver not installed.</source>
        <translation>驱动未安装。</translation>
    </message>
    <message>
        <source>Save GeniCam config file</source>
        <translation>保存GenICam配置文件</translation>
    </message>
    <message>
        <source>Save XML failed!</source>
        <translation>保存XML失败！</translation>
    </message>
    <message>
        <source>Save XML successfully!</source>
        <translation>保存XML成功！</translation>
    </message>
    <message>
        <source>Exporting grabber config file...</source>
        <translation>正在导出采集卡配置文件...</translation>
    </message>
    <message>
        <source>Exporting the config file failed!</source>
        <translation>导出配置文件失败！</translation>
    </message>
    <message>
        <source>Config file exported successfully!</source>
        <translation>配置文件导出成功！</translation>
    </message>
    <message>
        <source>import path</source>
        <translation>导入路径</translation>
    </message>
    <message>
        <source>Importing grabber config file...</source>
        <translation>正在导入采集卡配置文件...</translation>
    </message>
    <message>
        <source>Importing the config file failed!</source>
        <translation>导入配置文件失败！</translation>
    </message>
    <message>
        <source>Config file imported successfully!</source>
        <translation>配置文件导入成功！</translation>
    </message>
    <message>
        <source>Connecting camera failed! The camera is not of the camera family this viewer serves: its description places the family&apos;s features elsewhere. The log names the feature that differs.</source>
        <translation>连接相机失败！该相机不属于本软件支持的相机系列：其描述文件中该系列的特征位于别处。日志中记有不符的特征。</translation>
    </message>
    <message>
        <source>The camera parameters could not be saved!</source>
        <translation>相机参数保存失败！</translation>
    </message>
    <message>
        <source>The viewer settings could not be saved!</source>
        <translation>软件设置保存失败！</translation>
    </message>
</context>
<context>
    <name>paramwnd::FeatureEditDelegate</name>
    <message>
        <source>False</source>
        <translation>否</translation>
    </message>
    <message>
        <source>True</source>
        <translation>是</translation>
    </message>
</context>
<context>
    <name>paramwnd::ParamterWidget</name>
    <message>
        <source>Commom</source>
        <translation>常用</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>Contour</source>
        <translation>轮廓</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Shoot</source>
        <translation>拍摄</translation>
    </message>
    <message>
        <source>Parameter Description</source>
        <translation>参数描述</translation>
    </message>
    <message>
        <source>Common Attribute</source>
        <translation>常用属性</translation>
    </message>
    <message>
        <source>All Attribute</source>
        <translation>全部属性</translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
</context>
<context>
    <name>paramwnd::ToolPageWidgetItem</name>
    <message>
        <source>Execute</source>
        <translation>执行</translation>
    </message>
</context>
<context>
    <name>statustable</name>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
</context>
<context>
    <name>IPInput</name>
    <message>
        <source>A number of an address has at most three digits: the %1 typed after %2 was not taken.</source>
        <translation>地址中的每个数字最多三位：在 %2 之后输入的 %1 未被接受。</translation>
    </message>
    <message>
        <source>An address has four numbers: the &quot;.&quot; typed after the last one was not taken.</source>
        <translation>地址由四个数字组成：在最后一个数字之后输入的“.”未被接受。</translation>
    </message>
    <message>
        <source>Only the digits 0 to 9 go into an address: &quot;%1&quot; was not taken.</source>
        <translation>地址中只能输入数字 0 到 9：“%1”未被接受。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither an address of four numbers nor digits that fit the field: nothing was pasted.</source>
        <translation>“%1”既不是由四个数字组成的地址，也不是可放入该栏的数字：未粘贴任何内容。</translation>
    </message>
    <message>
        <source>The text was not taken: only the digits 0 to 9 go into an address, at most three in each part.</source>
        <translation>文本未被接受：地址中只能输入数字 0 到 9，每部分最多三位。</translation>
    </message>
</context>
</TS>
