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
</TS>
