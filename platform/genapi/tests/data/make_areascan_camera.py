# Generates areascan_camera.xml and areascan_camera_defaults.txt: python3 make_areascan_camera.py <xml> <defaults>
import sys
from xml.sax.saxutils import escape

nodes = []        # xml snippets in document order
cats = {}         # category -> list of features
defaults = []     # (address, length, value or string, name)
addr = [0x10000]

def alloc(n=4):
    a = addr[0]; addr[0] += n; return a

def feat(cat, name):
    cats.setdefault(cat, []).append(name)

def common(tooltip=None, vis='Beginner', ns='Standard', extra=''):
    s = ''
    if tooltip: s += '<ToolTip>%s</ToolTip><Description>%s.</Description>' % (escape(tooltip), escape(tooltip))
    if vis != 'Beginner': s += '<Visibility>%s</Visibility>' % vis
    return s + extra

def ns_attr(ns): return ' NameSpace="%s"' % ns

def intreg(name, address, length=4, access='RW', sign='Unsigned', cache=None, extra='', default=0, ns='Custom', endian='BigEndian', vis='Invisible'):
    s = '<IntReg Name="%s"%s><Visibility>%s</Visibility>%s<Address>0x%X</Address><Length>%d</Length><AccessMode>%s</AccessMode><pPort>Device</pPort>' % (name, ns_attr(ns), vis, extra, address, length, access)
    if cache: s += '<Cachable>%s</Cachable>' % cache
    s += '<Sign>%s</Sign><Endianess>%s</Endianess></IntReg>' % (sign, endian)
    nodes.append(s)
    if default is not None: defaults.append((address, length, default, name))

def masked(name, address, lsb, msb, access='RW', default=None, ns='Custom', cache=None, vis='Invisible'):
    s = '<MaskedIntReg Name="%s"%s><Visibility>%s</Visibility><Address>0x%X</Address><Length>4</Length><AccessMode>%s</AccessMode><pPort>Device</pPort>' % (name, ns_attr(ns), vis, address, access)
    if cache: s += '<Cachable>%s</Cachable>' % cache
    s += '<LSB>%d</LSB><MSB>%d</MSB><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></MaskedIntReg>' % (lsb, msb)
    nodes.append(s)
    if default is not None: defaults.append((address, 4, default, name))

def value_register(name, default, index=None, access='RW', length=4, cache=None):
    # The register behind a feature; a selector index makes it an array of 4-byte registers.
    a = alloc(length if not index else 4 * index[1])
    ix = '<pIndex Offset="4">%s</pIndex>' % index[0] if index else ''
    intreg(name + 'Reg', a, length, access, extra=ix, default=None if index else default, cache=cache)
    if index:
        for k in range(index[1]):
            defaults.append((a + 4 * k, 4, default, '%s[%d]' % (name, k)))
    return a

def integer(cat, name, tooltip, value_xml, extra='', vis='Beginner', ns='Standard', unit=None, repr_='Linear'):
    s = '<Integer Name="%s"%s>%s%s' % (name, ns_attr(ns), common(tooltip, vis), extra)
    s += value_xml
    if unit: s += '<Unit>%s</Unit>' % unit
    s += '<Representation>%s</Representation></Integer>' % repr_
    nodes.append(s)
    if cat: feat(cat, name)

def reg_integer(cat, name, tooltip, access='RW', default=0, mn=None, mx=None, inc=None, pmin=None, pmax=None, vis='Beginner', ns='Standard', unit=None, repr_='Linear', length=4, index=None, cache=None, extra_nodes=None, streamable=True, selected=()):
    a = value_register(name, default, index, access, length, cache)
    rname = name + 'Reg'
    ext = ''
    if streamable and access == 'RW': ext += '<Streamable>Yes</Streamable>'
    for sel in selected: ext += '<pSelected>%s</pSelected>' % sel
    lim = ''
    if pmin: lim += '<pMin>%s</pMin>' % pmin
    elif mn is not None: lim += '<Min>%d</Min>' % mn
    if pmax: lim += '<pMax>%s</pMax>' % pmax
    elif mx is not None: lim += '<Max>%d</Max>' % mx
    if inc: lim += '<Inc>%d</Inc>' % inc
    integer(cat, name, tooltip, '<pValue>%s</pValue>%s' % (rname, lim), ext, vis, ns, unit, repr_)
    return a

def enum(cat, name, tooltip, entries, default=0, access='RW', vis='Beginner', index=None, selected=(), ns='Standard', unavailable=None):
    a = value_register(name, default, index, access)
    rname = name + 'Reg'
    s = '<Enumeration Name="%s"%s>%s' % (name, ns_attr(ns), common(tooltip, vis))
    if access == 'RW': s += '<Streamable>Yes</Streamable>'
    for sel in selected: s += '<pSelected>%s</pSelected>' % sel
    for i, (ename, val) in enumerate(entries):
        s += '<EnumEntry Name="%s" NameSpace="Standard">' % ename
        if unavailable and ename in unavailable: s += '<pIsAvailable>%s</pIsAvailable>' % unavailable[ename]
        s += '<Value>%d</Value></EnumEntry>' % val
    s += '<pValue>%s</pValue></Enumeration>' % rname
    nodes.append(s)
    if cat: feat(cat, name)
    return a

def selector(cat, name, tooltip, entries, selected, vis='Beginner'):
    # A selector is held by the host only; it indexes the registers of what it selects.
    s = '<Enumeration Name="%s" NameSpace="Standard">%s' % (name, common(tooltip, vis))
    for sel in selected: s += '<pSelected>%s</pSelected>' % sel
    for ename, val in entries:
        s += '<EnumEntry Name="%s" NameSpace="Standard"><Value>%d</Value></EnumEntry>' % (ename, val)
    s += '<pValue>%sValue</pValue></Enumeration>' % name
    s += '<Integer Name="%sValue"><Visibility>Invisible</Visibility><Value>%d</Value></Integer>' % (name, entries[0][1])
    nodes.append(s)
    feat(cat, name)

def boolean(cat, name, tooltip, default=0, index=None, vis='Beginner', access='RW'):
    a = value_register(name, default, index, access)
    rname = name + 'Reg'
    s = '<Boolean Name="%s" NameSpace="Standard">%s' % (name, common(tooltip, vis))
    if access == 'RW': s += '<Streamable>Yes</Streamable>'
    s += '<pValue>%s</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>' % rname
    nodes.append(s)
    feat(cat, name)

def command(cat, name, tooltip, vis='Beginner', address=None, value=1, reg_name=None):
    if address is None:
        address = alloc()
        defaults.append((address, 4, 0, name))
    rname = reg_name or (name + 'Reg')
    if not reg_name:
        intreg(rname, address, 4, 'RW', cache='NoCache', default=None)
    nodes.append('<Command Name="%s" NameSpace="Standard">%s<pValue>%s</pValue><CommandValue>%d</CommandValue></Command>' % (name, common(tooltip, vis), rname, value))
    feat(cat, name)

def stringreg(cat, name, tooltip, address, length, access='RO', default='', vis='Beginner', ns='Standard'):
    s = '<StringReg Name="%s"%s>%s' % (name, ns_attr(ns), common(tooltip, vis))
    if access == 'RW': s += '<Streamable>Yes</Streamable>'
    s += '<Address>0x%X</Address><Length>%d</Length><AccessMode>%s</AccessMode><pPort>Device</pPort></StringReg>' % (address, length, access)
    nodes.append(s)
    defaults.append((address, length, default, name))
    feat(cat, name)

def knife(cat, name, tooltip, variables, formula, int_=True, vis='Beginner', unit=None, ns='Standard', repr_=None):
    t = 'IntSwissKnife' if int_ else 'SwissKnife'
    s = '<%s Name="%s"%s>%s' % (t, name, ns_attr(ns), common(tooltip, vis))
    for v, n in variables: s += '<pVariable Name="%s">%s</pVariable>' % (v, n)
    s += '<Formula>%s</Formula>' % escape(formula)
    if unit: s += '<Unit>%s</Unit>' % unit
    if repr_: s += '<Representation>%s</Representation>' % repr_
    s += '</%s>' % t
    nodes.append(s)
    if cat: feat(cat, name)

def converter(cat, name, tooltip, raw, to, frm, variables=(), unit=None, int_=False, vis='Beginner', streamable=True, extra=''):
    t = 'IntConverter' if int_ else 'Converter'
    s = '<%s Name="%s" NameSpace="Standard">%s' % (t, name, common(tooltip, vis))
    if streamable: s += '<Streamable>Yes</Streamable>'
    s += extra
    for v, n in variables: s += '<pVariable Name="%s">%s</pVariable>' % (v, n)
    s += '<FormulaTo>%s</FormulaTo><FormulaFrom>%s</FormulaFrom><pValue>%s</pValue>' % (escape(to), escape(frm), raw)
    if unit: s += '<Unit>%s</Unit>' % unit
    s += '<Slope>Increasing</Slope></%s>' % t
    nodes.append(s)
    if cat: feat(cat, name)

# ---------------------------------------------------------------- GigE Vision bootstrap registers
BOOT = [
    ('GevVersionMajor', 0x0000, 16, 31, 1), ('GevVersionMinor', 0x0000, 0, 15, 2),
]
cat = 'TransportLayerControl'
masked('GevVersionMajorReg', 0x0000, 15, 0, 'RO', default=0x00010002)
masked('GevVersionMinorReg', 0x0000, 31, 16, 'RO')
integer(cat, 'GevVersionMajor', 'Major version of the GigE Vision specification', '<pValue>GevVersionMajorReg</pValue>', vis='Expert')
integer(cat, 'GevVersionMinor', 'Minor version of the GigE Vision specification', '<pValue>GevVersionMinorReg</pValue>', vis='Expert')
masked('GevDeviceModeIsBigEndianReg', 0x0004, 0, 0, 'RO', default=0x80000001)
nodes.append('<Boolean Name="GevDeviceModeIsBigEndian" NameSpace="Standard">%s<pValue>GevDeviceModeIsBigEndianReg</pValue></Boolean>' % common('Endianness of the bootstrap registers', 'Guru'))
feat(cat, 'GevDeviceModeIsBigEndian')
masked('GevDeviceModeCharacterSetReg', 0x0004, 31, 24, 'RO')
integer(cat, 'GevDeviceModeCharacterSet', 'Character set of the bootstrap strings', '<pValue>GevDeviceModeCharacterSetReg</pValue>', vis='Guru')
integer(cat, 'GevInterfaceSelector', 'Selects the network interface', '<Value>0</Value><Min>0</Min><Max>0</Max>', vis='Guru')
intreg('GevMACAddressHighReg', 0x0008, default=0x0000001B)
intreg('GevMACAddressLowReg', 0x000C, default=0x4C595801)
knife(cat, 'GevMACAddress', 'MAC address of the network interface', [('HI', 'GevMACAddressHighReg'), ('LO', 'GevMACAddressLowReg')], '((HI & 0xFFFF) << 32) | LO', repr_='MACAddress', vis='Expert')
intreg('GevSupportedIPConfigurationReg', 0x0010, access='RO', default=0x80000007)
masked('GevCurrentIPConfigurationLLAReg', 0x0014, 29, 29, default=0x00000006)
masked('GevCurrentIPConfigurationDHCPReg', 0x0014, 30, 30)
masked('GevCurrentIPConfigurationPersistentIPReg', 0x0014, 31, 31)
for short in ('LLA', 'DHCP', 'PersistentIP'):
    nodes.append('<Boolean Name="GevCurrentIPConfiguration%s" NameSpace="Standard">%s<pValue>GevCurrentIPConfiguration%sReg</pValue></Boolean>' % (short, common('IP configuration by %s' % short, 'Guru'), short))
    feat(cat, 'GevCurrentIPConfiguration' + short)
for name, a, d in (('GevCurrentIPAddress', 0x0024, 0x7F000001), ('GevCurrentSubnetMask', 0x0034, 0xFF000000),
                   ('GevCurrentDefaultGateway', 0x0044, 0)):
    intreg(name + 'Reg', a, access='RO', default=d)
    integer(cat, name, name[3:] + ' of the device', '<pValue>%sReg</pValue>' % name, vis='Expert', repr_='IPV4Address')
stringreg('DeviceControl', 'DeviceVendorName', 'Name of the manufacturer', 0x0048, 32, default='Lyx Vision')
stringreg('DeviceControl', 'DeviceModelName', 'Model of the device', 0x0068, 32, default='LX-AS500')
stringreg('DeviceControl', 'DeviceVersion', 'Version of the device', 0x0088, 32, default='1.0.0')
stringreg('DeviceControl', 'DeviceManufacturerInfo', 'Further manufacturer information', 0x00A8, 48, default='Area-scan test camera')
stringreg('DeviceControl', 'DeviceSerialNumber', 'Serial number of the device', 0x00D8, 16, default='LX0001')
stringreg('DeviceControl', 'DeviceUserID', 'Name the user gives the device', 0x00E8, 16, access='RW', default='')
stringreg(cat, 'GevFirstURL', 'First URL of the register description', 0x0200, 512, vis='Guru', default='')
stringreg(cat, 'GevSecondURL', 'Second URL of the register description', 0x0400, 512, vis='Guru', default='')
for name, a, d, access, rep, vis in (
        ('GevNumberOfInterfaces', 0x0600, 1, 'RO', 'Linear', 'Guru'),
        ('GevPersistentIPAddress', 0x064C, 0xC0A80102, 'RW', 'IPV4Address', 'Expert'),
        ('GevPersistentSubnetMask', 0x065C, 0xFFFFFF00, 'RW', 'IPV4Address', 'Expert'),
        ('GevPersistentDefaultGateway', 0x066C, 0, 'RW', 'IPV4Address', 'Expert'),
        ('GevLinkSpeed', 0x0670, 1000, 'RO', 'Linear', 'Expert'),
        ('GevMessageChannelCount', 0x0900, 1, 'RO', 'Linear', 'Guru'),
        ('GevStreamChannelCount', 0x0904, 1, 'RO', 'Linear', 'Guru'),
        ('GevHeartbeatTimeout', 0x0938, 3000, 'RW', 'Linear', 'Guru'),
        ('GevPrimaryApplicationSocket', 0x0A04, 0, 'RO', 'Linear', 'Guru'),
        ('GevPrimaryApplicationIPAddress', 0x0A14, 0, 'RO', 'IPV4Address', 'Guru'),
        ('GevMCPHostPort', 0x0B00, 0, 'RW', 'Linear', 'Guru'),
        ('GevMCDA', 0x0B10, 0, 'RW', 'IPV4Address', 'Guru'),
        ('GevMCTT', 0x0B14, 300, 'RW', 'Linear', 'Guru'),
        ('GevMCRC', 0x0B18, 2, 'RW', 'Linear', 'Guru'),
        ('GevSCPD', 0x0D08, 0, 'RW', 'Linear', 'Expert'),
        ('GevSCDA', 0x0D18, 0, 'RW', 'IPV4Address', 'Guru')):
    intreg(name + 'Reg', a, access=access, default=d)
    integer(cat, name, name + ' bootstrap register', '<pValue>%sReg</pValue>' % name, vis=vis, repr_=rep,
            extra='<Streamable>Yes</Streamable>' if access == 'RW' and name.startswith('GevPersistent') else '')
intreg('GevTimestampTickFrequencyHighReg', 0x093C, access='RO', default=0)
intreg('GevTimestampTickFrequencyLowReg', 0x0940, access='RO', default=1000000000)
knife(cat, 'GevTimestampTickFrequency', 'Ticks of the timestamp counter per second', [('HI', 'GevTimestampTickFrequencyHighReg'), ('LO', 'GevTimestampTickFrequencyLowReg')], '(HI << 32) | LO', vis='Expert', unit='Hz')
intreg('GevTimestampControlReg', 0x0944, access='WO', default=None, cache='NoCache')
command(cat, 'GevTimestampControlLatch', 'Latches the timestamp into GevTimestampValue', vis='Expert', reg_name='GevTimestampControlReg', value=2)
command(cat, 'GevTimestampControlReset', 'Resets the timestamp counter', vis='Expert', reg_name='GevTimestampControlReg', value=1)
intreg('GevTimestampValueHighReg', 0x0948, access='RO', default=0, cache='NoCache')
intreg('GevTimestampValueLowReg', 0x094C, access='RO', default=0, cache='NoCache')
knife(cat, 'GevTimestampValue', 'Latched timestamp', [('HI', 'GevTimestampValueHighReg'), ('LO', 'GevTimestampValueLowReg')], '(HI << 32) | LO', vis='Expert')
intreg('GevCCPReg', 0x0A00, default=0, cache='NoCache')
nodes.append('<Enumeration Name="GevCCP" NameSpace="Standard">%s<EnumEntry Name="OpenAccess" NameSpace="Standard"><Value>0</Value></EnumEntry><EnumEntry Name="ExclusiveAccess" NameSpace="Standard"><Value>1</Value></EnumEntry><EnumEntry Name="ControlAccess" NameSpace="Standard"><Value>2</Value></EnumEntry><pValue>GevCCPReg</pValue></Enumeration>' % common('Control channel privilege', 'Guru'))
feat(cat, 'GevCCP')
integer(cat, 'GevStreamChannelSelector', 'Selects the stream channel', '<Value>0</Value><Min>0</Min><Max>0</Max>', vis='Expert')
masked('GevSCPHostPortReg', 0x0D00, 31, 16, default=0)
integer(cat, 'GevSCPHostPort', 'Host port of the stream channel', '<pValue>GevSCPHostPortReg</pValue>', vis='Guru')
masked('GevSCPSFireTestPacketReg', 0x0D04, 0, 0, default=0x000005DC)
masked('GevSCPSDoNotFragmentReg', 0x0D04, 1, 1)
masked('GevSCPSBigEndianReg', 0x0D04, 2, 2)
masked('GevSCPSPacketSizeReg', 0x0D04, 31, 16)
for name, tip in (('GevSCPSFireTestPacket', 'Sends a test packet'), ('GevSCPSDoNotFragment', 'Sets the do-not-fragment bit'),
                  ('GevSCPSBigEndian', 'Streams multi-byte pixels big-endian')):
    nodes.append('<Boolean Name="%s" NameSpace="Standard">%s<pValue>%sReg</pValue></Boolean>' % (name, common(tip, 'Guru'), name))
    feat(cat, name)
integer(cat, 'GevSCPSPacketSize', 'Size of the stream packets', '<pValue>GevSCPSPacketSizeReg</pValue><Min>576</Min><Max>9000</Max><Inc>4</Inc>', vis='Expert', unit='B',
        extra='<Streamable>Yes</Streamable><pIsLocked>TLParamsLocked</pIsLocked>')
integer(cat, 'TLParamsLocked', 'Locks transport parameters during acquisition', '<Value>0</Value><Min>0</Min><Max>1</Max>', vis='Invisible')

# ---------------------------------------------------------------- device control
cat = 'DeviceControl'
nodes.append('<Enumeration Name="DeviceScanType" NameSpace="Standard">%s<EnumEntry Name="Areascan" NameSpace="Standard"><Value>0</Value></EnumEntry><Value>0</Value><ImposedAccessMode>RO</ImposedAccessMode></Enumeration>' % common('Scan type of the sensor'))
feat(cat, 'DeviceScanType')
a = alloc(32); stringreg(cat, 'DeviceFirmwareVersion', 'Version of the firmware', a, 32, default='2.3.1')
for n, v in (('DeviceSFNCVersionMajor', 2), ('DeviceSFNCVersionMinor', 3), ('DeviceSFNCVersionSubMinor', 0)):
    integer(cat, n, 'Feature naming convention version', '<Value>%d</Value><ImposedAccessMode>RO</ImposedAccessMode>' % v, vis='Guru')
selector(cat, 'DeviceTemperatureSelector', 'Selects the temperature sensor', [('Sensor', 0), ('Mainboard', 1)], ['DeviceTemperature'], vis='Expert')
ta = alloc(8)
intreg('DeviceTemperatureRaw', ta, 4, 'RO', sign='Signed', cache='NoCache', extra='<pIndex Offset="4">DeviceTemperatureSelectorValue</pIndex>', default=None)
defaults.append((ta, 4, 40 * 16, 'DeviceTemperature[0]')); defaults.append((ta + 4, 4, 35 * 16, 'DeviceTemperature[1]'))
converter(cat, 'DeviceTemperature', 'Temperature at the selected place', 'DeviceTemperatureRaw', 'FROM * 16', 'TO / 16', unit='C', vis='Expert', streamable=False)
command(cat, 'DeviceReset', 'Resets the device', vis='Guru')
command(cat, 'DeviceRegistersStreamingStart', 'Starts a batch of register writes', vis='Guru')
command(cat, 'DeviceRegistersStreamingEnd', 'Ends a batch of register writes', vis='Guru')
reg_integer(cat, 'DeviceLinkThroughputLimit', 'Bandwidth the device may use', default=125000000, mn=1000000, mx=125000000, inc=1, vis='Expert', unit='Bps')

# ---------------------------------------------------------------- image format
cat = 'ImageFormatControl'
reg_integer(cat, 'SensorWidth', 'Width of the sensor', access='RO', default=2592, unit='px', streamable=False, vis='Expert')
reg_integer(cat, 'SensorHeight', 'Height of the sensor', access='RO', default=2048, unit='px', streamable=False, vis='Expert')
knife(cat, 'WidthMax', 'Largest width at the present offset and binning', [('SW', 'SensorWidth'), ('BH', 'BinningHorizontal'), ('OX', 'OffsetX')], 'SW / BH - OX', unit='px', vis='Expert')
knife(cat, 'HeightMax', 'Largest height at the present offset and binning', [('SH', 'SensorHeight'), ('BV', 'BinningVertical'), ('OY', 'OffsetY')], 'SH / BV - OY', unit='px', vis='Expert')
reg_integer(cat, 'Width', 'Width of the image', default=2592, mn=16, pmax='WidthMax', inc=16, unit='px')
reg_integer(cat, 'Height', 'Height of the image', default=2048, mn=2, pmax='HeightMax', inc=2, unit='px')
knife(None, 'OffsetXMax', '', [('SW', 'SensorWidth'), ('BH', 'BinningHorizontal'), ('W', 'Width')], 'SW / BH - W', vis='Invisible')
knife(None, 'OffsetYMax', '', [('SH', 'SensorHeight'), ('BV', 'BinningVertical'), ('H', 'Height')], 'SH / BV - H', vis='Invisible')
reg_integer(cat, 'OffsetX', 'Horizontal offset of the image', default=0, mn=0, pmax='OffsetXMax', inc=16, unit='px')
reg_integer(cat, 'OffsetY', 'Vertical offset of the image', default=0, mn=0, pmax='OffsetYMax', inc=2, unit='px')
for n in ('BinningHorizontal', 'BinningVertical', 'DecimationHorizontal', 'DecimationVertical'):
    reg_integer(cat, n, n + ' factor', default=1, mn=1, mx=4, vis='Expert')
boolean(cat, 'ReverseX', 'Mirrors the image horizontally', vis='Expert')
boolean(cat, 'ReverseY', 'Mirrors the image vertically', vis='Expert')
PIXEL_FORMATS = [('Mono8', 0x01080001), ('Mono10', 0x01100003), ('Mono12', 0x01100005), ('Mono10Packed', 0x010C0004),
                 ('Mono12Packed', 0x010C0006), ('Mono16', 0x01100007), ('BayerRG8', 0x01080009), ('BayerRG12', 0x01100011),
                 ('BayerRG12Packed', 0x010C002B), ('RGB8', 0x02180014), ('BGR8', 0x02180015), ('YUV422_8', 0x02100032)]
integer(None, 'ColorModelOk', '', '<Value>1</Value>', vis='Invisible', ns='Custom')
enum(cat, 'PixelFormat', 'Format of the pixels', PIXEL_FORMATS, default=0x01080001,
     unavailable={'RGB8': 'ColorModelOk', 'BGR8': 'ColorModelOk', 'YUV422_8': 'ColorModelOk'})
knife(cat, 'PixelSize', 'Bits per pixel of the present format', [('PF', 'PixelFormat')], '(PF >> 16) & 0xFF', unit='bit', vis='Expert')
nodes.append('<Enumeration Name="PixelColorFilter" NameSpace="Standard">%s<EnumEntry Name="None" NameSpace="Standard"><Value>0</Value></EnumEntry><EnumEntry Name="BayerRG" NameSpace="Standard"><Value>1</Value></EnumEntry><pValue>PixelColorFilterValue</pValue><ImposedAccessMode>RO</ImposedAccessMode></Enumeration>' % common('Colour filter of the sensor', 'Expert'))
knife(None, 'PixelColorFilterValue', '', [('PF', 'PixelFormat')], '((PF & 0xFF) >= 9) && ((PF & 0xFF) <= 0x2B) && ((PF >> 24) = 1) ? 1 : 0', vis='Invisible', ns='Custom')
feat(cat, 'PixelColorFilter')
knife(cat, 'PixelDynamicRangeMin', 'Smallest pixel value', [], '0', vis='Expert')
knife(cat, 'PixelDynamicRangeMax', 'Largest pixel value', [('PS', 'PixelSize')], '(1 << (PS > 16 ? 8 : PS)) - 1', vis='Expert')
enum(cat, 'TestPattern', 'Test pattern instead of the sensor image', [('Off', 0), ('GreyHorizontalRamp', 1), ('GreyVerticalRamp', 2), ('GreyDiagonalRampMoving', 3)], vis='Expert')

# ---------------------------------------------------------------- acquisition
cat = 'AcquisitionControl'
enum(cat, 'AcquisitionMode', 'Acquisition mode of the device', [('SingleFrame', 1), ('MultiFrame', 2), ('Continuous', 3)], default=3)
command(cat, 'AcquisitionStart', 'Starts the acquisition')
command(cat, 'AcquisitionStop', 'Stops the acquisition')
command(cat, 'AcquisitionAbort', 'Aborts the acquisition', vis='Expert')
reg_integer(cat, 'AcquisitionFrameCount', 'Frames of a multi-frame acquisition', default=1, mn=1, mx=255)
boolean(cat, 'AcquisitionFrameRateEnable', 'Limits the frame rate')
fa = alloc(); intreg('AcquisitionFrameRateRaw', fa, default=30000)
integer(None, 'AcquisitionFrameRateMilli', '', '<pValue>AcquisitionFrameRateRaw</pValue><Min>100</Min><Max>200000</Max>', vis='Invisible', ns='Custom')
converter(cat, 'AcquisitionFrameRate', 'Frame rate limit', 'AcquisitionFrameRateMilli', 'FROM * 1000', 'TO / 1000', unit='Hz',
          extra='<pIsAvailable>AcquisitionFrameRateEnable</pIsAvailable>')
knife(cat, 'ResultingFrameRate', 'Frame rate the present settings reach', [('FRE', 'AcquisitionFrameRateEnable'), ('FR', 'AcquisitionFrameRateMilli'), ('H', 'Height'), ('E', 'ExposureTime')],
      'FRE ? ((FR / 1000) < (1000000 / (H * 15 + E + 200)) ? (FR / 1000) : (1000000 / (H * 15 + E + 200))) : (1000000 / (H * 15 + E + 200))', int_=False, unit='Hz', vis='Expert')
selector(cat, 'AcquisitionStatusSelector', 'Selects the acquisition status', [('AcquisitionActive', 0), ('FrameTriggerWait', 1)], ['AcquisitionStatus'], vis='Expert')
boolean(cat, 'AcquisitionStatus', 'State of the selected status', index=('AcquisitionStatusSelectorValue', 2), vis='Expert', access='RO')
TRIGGERS = [('FrameStart', 0), ('FrameBurstStart', 1), ('AcquisitionStart', 2)]
selector(cat, 'TriggerSelector', 'Selects the trigger', TRIGGERS, ['TriggerMode', 'TriggerSource', 'TriggerActivation', 'TriggerDelay', 'TriggerSoftware'])
enum(cat, 'TriggerMode', 'Turns the selected trigger on', [('Off', 0), ('On', 1)], index=('TriggerSelectorValue', 3))
enum(cat, 'TriggerSource', 'Source of the selected trigger', [('Software', 0), ('Line0', 1), ('Line1', 2), ('Line2', 3)], index=('TriggerSelectorValue', 3))
enum(cat, 'TriggerActivation', 'Edge of the selected trigger', [('RisingEdge', 0), ('FallingEdge', 1)], index=('TriggerSelectorValue', 3), vis='Expert')
da = alloc(12)
intreg('TriggerDelayRaw', da, extra='<pIndex Offset="4">TriggerSelectorValue</pIndex>', default=None)
for k in range(3): defaults.append((da + 4 * k, 4, 0, 'TriggerDelay[%d]' % k))
integer(None, 'TriggerDelayTicks', '', '<pValue>TriggerDelayRaw</pValue><Min>0</Min><Max>10000000</Max>', vis='Invisible', ns='Custom')
converter(cat, 'TriggerDelay', 'Delay of the selected trigger', 'TriggerDelayTicks', 'FROM * 10', 'TO / 10', unit='us', vis='Expert')
command(cat, 'TriggerSoftware', 'Fires the selected trigger')
enum(cat, 'ExposureMode', 'How the exposure is controlled', [('Timed', 1), ('TriggerWidth', 2)], default=1, vis='Expert')
enum(cat, 'ExposureAuto', 'Automatic exposure', [('Off', 0), ('Once', 1), ('Continuous', 2)])
ea = alloc(); intreg('ExposureTimeRaw', ea, default=100000)
integer(None, 'ExposureTimeTicks', '', '<pValue>ExposureTimeRaw</pValue><Min>1000</Min><Max>100000000</Max>', vis='Invisible', ns='Custom')
converter(cat, 'ExposureTime', 'Exposure time', 'ExposureTimeTicks', 'FROM * 100', 'TO / 100', unit='us',
          extra='<pIsLocked>ExposureIsAuto</pIsLocked>')
knife(None, 'ExposureIsAuto', '', [('EA', 'ExposureAuto')], 'EA = 2', vis='Invisible', ns='Custom')

# ---------------------------------------------------------------- analog
cat = 'AnalogControl'
GAINS = [('All', 0), ('Red', 1), ('Green', 2), ('Blue', 3)]
selector(cat, 'GainSelector', 'Selects the gain', GAINS, ['Gain', 'GainAuto'])
enum(cat, 'GainAuto', 'Automatic gain', [('Off', 0), ('Once', 1), ('Continuous', 2)], index=('GainSelectorValue', 4))
ga = alloc(16)
intreg('GainRaw', ga, extra='<pIndex Offset="4">GainSelectorValue</pIndex>', default=None)
for k in range(4): defaults.append((ga + 4 * k, 4, 0, 'Gain[%d]' % k))
integer(None, 'GainCentiDecibel', '', '<pValue>GainRaw</pValue><Min>0</Min><Max>2400</Max>', vis='Invisible', ns='Custom')
converter(cat, 'Gain', 'Amplification of the selected channel', 'GainCentiDecibel', 'FROM * 100', 'TO / 100', unit='dB')
selector(cat, 'BlackLevelSelector', 'Selects the black level', [('All', 0)], ['BlackLevel'], vis='Expert')
reg_integer(cat, 'BlackLevel', 'Black level', default=0, mn=0, mx=255, vis='Expert')
fg = alloc(4)
nodes.append('<FloatReg Name="GammaReg"><Visibility>Invisible</Visibility><Address>0x%X</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>' % fg)
defaults.append((fg, 4, 'float:1.0', 'Gamma'))
nodes.append('<Float Name="Gamma" NameSpace="Standard">%s<Streamable>Yes</Streamable><pIsAvailable>GammaEnable</pIsAvailable><pValue>GammaReg</pValue><Min>0.25</Min><Max>4.0</Max><DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision></Float>' % common('Gamma correction', 'Expert'))
feat(cat, 'Gamma')
boolean(cat, 'GammaEnable', 'Turns the gamma correction on', vis='Expert')
selector(cat, 'BalanceRatioSelector', 'Selects the colour channel', [('Red', 0), ('Green', 1), ('Blue', 2)], ['BalanceRatio'], vis='Expert')
ba = alloc(12)
intreg('BalanceRatioRaw', ba, extra='<pIndex Offset="4">BalanceRatioSelectorValue</pIndex>', default=None)
for k in range(3): defaults.append((ba + 4 * k, 4, 1000, 'BalanceRatio[%d]' % k))
integer(None, 'BalanceRatioMilli', '', '<pValue>BalanceRatioRaw</pValue><Min>0</Min><Max>8000</Max>', vis='Invisible', ns='Custom')
converter(cat, 'BalanceRatio', 'White balance ratio of the selected channel', 'BalanceRatioMilli', 'FROM * 1000', 'TO / 1000', vis='Expert')
enum(cat, 'BalanceWhiteAuto', 'Automatic white balance', [('Off', 0), ('Once', 1), ('Continuous', 2)], vis='Expert')

# ---------------------------------------------------------------- digital I/O
cat = 'DigitalIOControl'
LINES = [('Line0', 0), ('Line1', 1), ('Line2', 2), ('Line3', 3)]
selector(cat, 'LineSelector', 'Selects the I/O line', LINES, ['LineMode', 'LineInverter', 'LineSource', 'LineStatus', 'LineFormat'])
enum(cat, 'LineMode', 'Direction of the selected line', [('Input', 0), ('Output', 1)], index=('LineSelectorValue', 4))
boolean(cat, 'LineInverter', 'Inverts the selected line', index=('LineSelectorValue', 4))
enum(cat, 'LineSource', 'Signal driven onto the selected output line', [('Off', 0), ('ExposureActive', 1), ('UserOutput0', 2), ('UserOutput1', 3), ('Timer0Active', 4)], index=('LineSelectorValue', 4))
boolean(cat, 'LineStatus', 'Level of the selected line', index=('LineSelectorValue', 4), access='RO')
enum(cat, 'LineFormat', 'Electrical format of the selected line', [('OptoCoupled', 0), ('TTL', 1), ('LVDS', 2)], index=('LineSelectorValue', 4), access='RO', vis='Expert')
reg_integer(cat, 'LineStatusAll', 'Levels of all lines', access='RO', default=0, cache='NoCache', repr_='HexNumber', streamable=False, vis='Expert')
selector(cat, 'UserOutputSelector', 'Selects the user output', [('UserOutput0', 0), ('UserOutput1', 1), ('UserOutput2', 2)], ['UserOutputValue'])
boolean(cat, 'UserOutputValue', 'Level of the selected user output', index=('UserOutputSelectorValue', 3))
reg_integer(cat, 'UserOutputValueAll', 'Levels of all user outputs', default=0, repr_='HexNumber', vis='Expert')

# ---------------------------------------------------------------- counters and timers
cat = 'CounterAndTimerControl'
selector(cat, 'TimerSelector', 'Selects the timer', [('Timer0', 0)], ['TimerDuration', 'TimerDelay', 'TimerTriggerSource'], vis='Expert')
for n in ('TimerDuration', 'TimerDelay'):
    ra = alloc(); intreg(n + 'Raw', ra, default=0)
    integer(None, n + 'Ticks', '', '<pValue>%sRaw</pValue><Min>0</Min><Max>10000000</Max>' % n, vis='Invisible', ns='Custom')
    converter(cat, n, n + ' of the selected timer', n + 'Ticks', 'FROM * 10', 'TO / 10', unit='us', vis='Expert')
enum(cat, 'TimerTriggerSource', 'Starts the selected timer', [('Off', 0), ('ExposureStart', 1), ('Line0', 2)], vis='Expert')
selector(cat, 'CounterSelector', 'Selects the counter', [('Counter0', 0)], ['CounterEventSource', 'CounterValue', 'CounterReset'], vis='Expert')
enum(cat, 'CounterEventSource', 'Events the selected counter counts', [('Off', 0), ('FrameStart', 1), ('Line0', 2)], vis='Expert')
reg_integer(cat, 'CounterValue', 'Value of the selected counter', default=0, cache='NoCache', vis='Expert')
command(cat, 'CounterReset', 'Resets the selected counter', vis='Expert')

# ---------------------------------------------------------------- user sets
cat = 'UserSetControl'
enum(cat, 'UserSetSelector', 'Selects the user set', [('Default', 0), ('UserSet1', 1), ('UserSet2', 2)], selected=('UserSetLoad', 'UserSetSave'))
command(cat, 'UserSetLoad', 'Loads the selected user set')
command(cat, 'UserSetSave', 'Saves the selected user set')
enum(cat, 'UserSetDefault', 'User set loaded at power-up', [('Default', 0), ('UserSet1', 1), ('UserSet2', 2)])

# ---------------------------------------------------------------- LUT
cat = 'LUTControl'
selector(cat, 'LUTSelector', 'Selects the look-up table', [('Luminance', 0)], ['LUTEnable', 'LUTIndex', 'LUTValue'], vis='Expert')
boolean(cat, 'LUTEnable', 'Turns the look-up table on', vis='Expert')
integer(cat, 'LUTIndex', 'Entry of the look-up table', '<Value>0</Value><Min>0</Min><Max>255</Max>', vis='Guru', extra='<pSelected>LUTValue</pSelected>')
la = alloc(1024)
intreg('LUTValueReg', la, extra='<pIndex Offset="4">LUTIndex</pIndex>', default=None)
for k in range(256): defaults.append((la + 4 * k, 4, k * 16, 'LUTValue[%d]' % k))
integer(cat, 'LUTValue', 'Value of the selected entry', '<pValue>LUTValueReg</pValue><Min>0</Min><Max>4095</Max>', vis='Guru')
nodes.append('<Register Name="LUTValueAll" NameSpace="Standard">%s<Address>0x%X</Address><Length>1024</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>' % (common('The whole look-up table', 'Guru'), la))
feat(cat, 'LUTValueAll')

# ---------------------------------------------------------------- chunks
cat = 'ChunkDataControl'
boolean(cat, 'ChunkModeActive', 'Appends chunk data to the payload', vis='Expert')
CHUNKS = [('Image', 0), ('Timestamp', 1), ('FrameID', 2), ('ExposureTime', 3), ('Gain', 4), ('Width', 5), ('Height', 6), ('OffsetX', 7), ('OffsetY', 8), ('PixelFormat', 9)]
selector(cat, 'ChunkSelector', 'Selects the chunk', CHUNKS, ['ChunkEnable'], vis='Expert')
boolean(cat, 'ChunkEnable', 'Includes the selected chunk', index=('ChunkSelectorValue', len(CHUNKS)), vis='Expert')
# Chunk values come through the chunk port, at fixed offsets of the chunk the camera appends.
CHUNK_LAYOUT = [('ChunkTimestamp', 0, 8), ('ChunkFrameID', 8, 8), ('ChunkWidth', 20, 4), ('ChunkHeight', 24, 4),
                ('ChunkOffsetX', 28, 4), ('ChunkOffsetY', 32, 4)]
for n, off, ln in CHUNK_LAYOUT:
    nodes.append('<IntReg Name="%sReg"><Visibility>Invisible</Visibility><Address>0x%X</Address><Length>%d</Length><AccessMode>RO</AccessMode><pPort>ChunkPort</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>' % (n, off, ln))
    integer(cat, n, n[5:] + ' of the image the chunk belongs to', '<pValue>%sReg</pValue>' % n, vis='Expert')
nodes.append('<FloatReg Name="ChunkExposureTimeReg"><Visibility>Invisible</Visibility><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>ChunkPort</pPort><Cachable>NoCache</Cachable><Endianess>BigEndian</Endianess></FloatReg>')
nodes.append('<Float Name="ChunkExposureTime" NameSpace="Standard">%s<pValue>ChunkExposureTimeReg</pValue><Unit>us</Unit></Float>' % common('Exposure time of the image', 'Expert'))
feat(cat, 'ChunkExposureTime')
nodes.append('<IntReg Name="ChunkGainReg"><Visibility>Invisible</Visibility><Address>0x24</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>ChunkPort</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>')
converter(cat, 'ChunkGain', 'Gain of the image', 'ChunkGainReg', 'FROM * 100', 'TO / 100', unit='dB', vis='Expert', streamable=False)
nodes.append('<IntReg Name="ChunkPixelFormatReg"><Visibility>Invisible</Visibility><Address>0x28</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>ChunkPort</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>')
s = '<Enumeration Name="ChunkPixelFormat" NameSpace="Standard">%s' % common('Pixel format of the image', 'Expert')
for ename, val in PIXEL_FORMATS: s += '<EnumEntry Name="%s" NameSpace="Standard"><Value>%d</Value></EnumEntry>' % (ename, val)
s += '<pValue>ChunkPixelFormatReg</pValue></Enumeration>'
nodes.append(s); feat(cat, 'ChunkPixelFormat')
knife(None, 'ChunkDataSize', '', [('CM', 'ChunkModeActive')], 'CM ? 8 + 44 : 0', vis='Invisible', ns='Custom')
knife('TransportLayerControl', 'PayloadSize', 'Bytes of one image with its chunks', [('W', 'Width'), ('H', 'Height'), ('PS', 'PixelSize'), ('CS', 'ChunkDataSize')],
      'W * H * PS / 8 + CS', unit='B', vis='Expert')

# ---------------------------------------------------------------- events
cat = 'EventControl'
selector(cat, 'EventSelector', 'Selects the event', [('ExposureEnd', 0x9001), ('FrameStart', 0x9002)], ['EventNotification'], vis='Expert')
eva = alloc(8)
intreg('EventNotificationReg', eva, extra='<pIndex Offset="4">EventNotificationIndex</pIndex>', default=None)
defaults.append((eva, 4, 0, 'EventNotification[0]')); defaults.append((eva + 4, 4, 0, 'EventNotification[1]'))
knife(None, 'EventNotificationIndex', '', [('ES', 'EventSelector')], 'ES - 0x9001', vis='Invisible', ns='Custom')
nodes.append('<Enumeration Name="EventNotification" NameSpace="Standard">%s<EnumEntry Name="Off" NameSpace="Standard"><Value>0</Value></EnumEntry><EnumEntry Name="On" NameSpace="Standard"><Value>1</Value></EnumEntry><pValue>EventNotificationReg</pValue></Enumeration>' % common('Sends the selected event', 'Expert'))
feat(cat, 'EventNotification')
integer(cat, 'EventExposureEnd', 'Identifier of the exposure-end event', '<Value>0x9001</Value><ImposedAccessMode>RO</ImposedAccessMode>', vis='Expert', repr_='HexNumber')
integer(cat, 'EventFrameStart', 'Identifier of the frame-start event', '<Value>0x9002</Value><ImposedAccessMode>RO</ImposedAccessMode>', vis='Expert', repr_='HexNumber')

# ---------------------------------------------------------------- assemble
ORDER = ['DeviceControl', 'ImageFormatControl', 'AcquisitionControl', 'AnalogControl', 'DigitalIOControl',
         'CounterAndTimerControl', 'UserSetControl', 'LUTControl', 'ChunkDataControl', 'EventControl', 'TransportLayerControl']
out = []
out.append('<?xml version="1.0" encoding="utf-8"?>')
out.append('<!-- Register description of an area-scan test camera (GigE Vision, big-endian registers).')
out.append('     Bootstrap registers sit at their GigE Vision addresses; device registers start at 0x10000.')
out.append('     Selectors without a register of their own index the registers of what they select.')
out.append('     areascan_camera_defaults.txt lists the power-up contents a device simulator serves. -->')
out.append('<RegisterDescription ModelName="LX_AS500" VendorName="Lyx" ToolTip="Area-scan test camera" StandardNameSpace="GEV" '
           'SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" '
           'SubMinorVersion="0" ProductGuid="6B2F2A52-3C56-4F0B-9E5D-2D7C6A1E0001" VersionGuid="6B2F2A52-3C56-4F0B-9E5D-2D7C6A1E0100" '
           'xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">')
root = '<Category Name="Root" NameSpace="Standard"><ToolTip>Area-scan test camera</ToolTip>'
for c in ORDER: root += '<pFeature>%s</pFeature>' % c
root += '</Category>'
out.append(root)
for c in ORDER:
    s = '<Category Name="%s" NameSpace="Standard"><ToolTip>%s</ToolTip>' % (c, c)
    for f in cats[c]: s += '<pFeature>%s</pFeature>' % f
    s += '</Category>'
    out.append(s)
out.extend(nodes)
out.append('<Port Name="Device" NameSpace="Standard"><ToolTip>Control channel of the device</ToolTip></Port>')
out.append('<Port Name="ChunkPort" NameSpace="Standard"><ChunkID>4C595801</ChunkID></Port>')
out.append('</RegisterDescription>')

def pretty(line):
    return line.replace('><', '>\n  <') if len(line) > 200 else line

import xml.dom.minidom
text = xml.dom.minidom.parseString('\n'.join(out)).toprettyxml(indent='  ', encoding='utf-8').decode()
text = '\n'.join(l for l in text.splitlines() if l.strip())
with open(sys.argv[1], 'w') as f:
    f.write(text + '\n')
with open(sys.argv[2], 'w') as f:
    f.write('# Power-up register contents of areascan_camera.xml, one register a line:\n')
    f.write('# address (hex)  length  feature  value (integer, "float:" IEEE value, or "string:" text to the line end)\n')
    for a, ln, v, n in sorted(defaults):
        if isinstance(v, str) and not v.startswith('float:'):
            v = 'string:' + v
        f.write('0x%08X %d %s %s\n' % (a, ln, n, v if isinstance(v, str) else str(v)))
nfeat = sum(len(v) for v in cats.values())
print('features', nfeat, 'nodes', len(nodes), 'top address 0x%X' % addr[0], file=sys.stderr)
