// A remote-device register description with one feature of each kind the SDK core handles.
#pragma once

namespace sdktest {

// Embedded XML for a GenICam node map whose nodes cover ordinary and edge cases. The text must
// begin right after the opening parenthesis, since an XML declaration may have nothing before it.
// Root reaches its features by name, and Seven only through the nested Sub category; Broken and
// the backing integers such as EnableValue are in no category. OffsetGain counts its step of 4
// from its minimum, so 10, 14 and 18 fit and 998 is the highest. Wide's maximum is 2^40, past 32
// bits. Never holds 0, which makes Locked and Gone unavailable, yet Odd's current value 1 selects
// Gone.
constexpr char kTestDescription[] = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="SdkTest" VendorName="Lyx" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-777777777777"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root">
    <pFeature>Gain</pFeature><pFeature>OffsetGain</pFeature><pFeature>Wide</pFeature>
    <pFeature>Exposure</pFeature><pFeature>Ratio</pFeature><pFeature>Enable</pFeature>
    <pFeature>Mode</pFeature><pFeature>Odd</pFeature><pFeature>Label</pFeature>
    <pFeature>Fire</pFeature><pFeature>Stuck</pFeature><pFeature>Hidden</pFeature>
    <pFeature>Sub</pFeature>
  </Category>
  <Category Name="Sub"><pFeature>Seven</pFeature></Category>
  <Integer Name="Gain"><Value>0</Value><Min>0</Min><Max>1000</Max><Inc>4</Inc></Integer>
  <Integer Name="OffsetGain"><Value>10</Value><Min>10</Min><Max>1000</Max><Inc>4</Inc></Integer>
  <Integer Name="Wide"><Value>0</Value><Min>0</Min><Max>1099511627776</Max></Integer>
  <Integer Name="Seven"><Value>7</Value><Min>0</Min><Max>100</Max></Integer>
  <Float Name="Exposure"><Value>1.0</Value><Min>0</Min><Max>100</Max><Inc>0.5</Inc></Float>
  <Float Name="Ratio"><Value>2.75</Value><Min>0</Min><Max>10</Max></Float>
  <Boolean Name="Enable"><pValue>EnableValue</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="EnableValue"><Value>0</Value></Integer>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Locked"><pIsAvailable>Never</pIsAvailable><Value>1</Value></EnumEntry>
    <EnumEntry Name="Once"><Value>2</Value></EnumEntry>
    <EnumEntry Name="Continuous"><Value>3</Value></EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Enumeration Name="Odd">
    <EnumEntry Name="Plain"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Gone"><pIsAvailable>Never</pIsAvailable><Value>1</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
  <Integer Name="Never"><Value>0</Value></Integer>
  <String Name="Label"><Value>cam</Value></String>
  <Command Name="Fire"><pValue>FireValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="FireValue"><Value>0</Value></Integer>
  <Command Name="Stuck"><pValue>StuckValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="StuckValue"><Value>1</Value></Integer>
  <IntReg Name="Broken"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <Port Name="Device"/>
  <Integer Name="Hidden"><Visibility>Invisible</Visibility><Value>1</Value></Integer>
</RegisterDescription>
)";

} // namespace sdktest
