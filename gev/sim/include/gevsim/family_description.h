// The description of a simulated camera of the family the camera layer serves, for end-to-end tests.
#pragma once

namespace GenTL::test {

// Image size and format at the addresses the layer accepts, and a free-running acquisition mode.
inline constexpr const char* kFamilyDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="SimCam" VendorName="Lyx" StandardNameSpace="GEV" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ToolTip="Simulated camera" ProductGuid="00000000-0000-0000-0000-000000000011"
  VersionGuid="00000000-0000-0000-0000-000000000012" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Height</pFeature><pFeature>PixelFormat</pFeature>
    <pFeature>AcquisitionMode</pFeature></Category>
  <Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max></Integer>
  <IntReg Name="WidthReg"><Address>0xA004</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Integer Name="Height"><pValue>HeightReg</pValue><Min>1</Min><Max>4096</Max></Integer>
  <IntReg Name="HeightReg"><Address>0xA008</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Enumeration Name="PixelFormat"><EnumEntry Name="Mono8"><Value>17301505</Value></EnumEntry>
    <pValue>PixelFormatReg</pValue></Enumeration>
  <IntReg Name="PixelFormatReg"><Address>0xA00C</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Enumeration Name="AcquisitionMode"><EnumEntry Name="Continuous"><Value>0</Value></EnumEntry>
    <EnumEntry Name="SingleFrame"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>
  <Integer Name="PayloadSize"><Value>4096</Value></Integer>
  <Port Name="Device"/>
</RegisterDescription>
)";

} // namespace GenTL::test
