<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
</context>
<context>
    <name>CBaseDialog</name>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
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
    <name>ToolPageWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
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
</TS>
