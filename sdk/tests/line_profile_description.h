// Register descriptions of a line-profile camera: its remote features and its local device module's features.
#pragma once

namespace sdktest {

// Builds GenApi XML texts at compile time, so that node maps can be tested without a device.
// Adjacent string literals are joined into one array, which is why the model argument must itself
// be a literal. This head leaves the RegisterDescription element open, and each description closes
// it at its end. Feature values sit directly in the XML nodes, so no register access is needed to
// read or write them. The numbers are inputs to the line-profile tests: changing the 4 points or
// the XSizeInfo of 8.0, for example, changes the expected X resolution of 2.0.
#define SDKTEST_XML_HEAD(model)                                                                                        \
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"                                                                     \
    "<RegisterDescription ModelName=\"" model "\" VendorName=\"Lyx\" StandardNameSpace=\"None\""                       \
    " SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\""                \
    " MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"11111111-2222-3333-4444-555555555555\""                   \
    " VersionGuid=\"11111111-2222-3333-4444-888888888888\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"

// Makes two nodes per switch: the Boolean and an Integer that stores its state, linked through
// pValue by the name with Value appended. For Enable these are Enable and EnableValue, so no other
// feature in the same description may use the second name. OnValue 1 and OffValue 0 map true and
// false to the stored integer, which starts at 0, so each switch begins false and a test that
// finds true knows that it was written. Both macros are undefined at the end of the header and do
// not leak into the files that include it.
#define SDKTEST_BOOLEAN(name)                                                                                          \
    "<Boolean Name=\"" name "\"><pValue>" name "Value</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>"    \
    "<Integer Name=\"" name "Value\"><Value>0</Value></Integer>\n"

// Batch settings: 1000 lines in blocks of 100, 4 points per line.
constexpr char kLineProfileRemote[] = SDKTEST_XML_HEAD(
    "LineProfile") "<Category Name=\"Root\"><pFeature>Gain</pFeature></Category>\n" SDKTEST_BOOLEAN("EnableExtraction")
    SDKTEST_BOOLEAN("EnableImage") SDKTEST_BOOLEAN("EnableCalibration") SDKTEST_BOOLEAN(
        "BatchEnable") "<Enumeration Name=\"DepthDataType\"><EnumEntry Name=\"Uint16_t\"><Value>0</Value></EnumEntry>"
                       "<EnumEntry Name=\"Uint32_t\"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>\n"
                       "<Integer "
                       "Name=\"AcquisitionLineCount\"><Value>1000</Value><Min>1</Min><Max>65535</Max></Integer>\n"
                       "<Integer "
                       "Name=\"AcquisitionFrameCount\"><Value>1000</Value><Min>1</Min><Max>65535</Max></Integer>\n"
                       "<Integer Name=\"BatchNumber\"><Value>100</Value></Integer>\n"
                       "<Integer Name=\"OutlineLengthMax\"><Value>4</Value></Integer>\n"
                       "<Integer Name=\"Scaler\"><Value>500</Value></Integer>\n"
                       "<Float Name=\"ZUpSizeInfo\"><Value>90.5</Value></Float>\n"
                       "<Float Name=\"ZDownSizeInfo\"><Value>2.5</Value></Float>\n"
                       "<Float Name=\"XSizeInfo\"><Value>8.0</Value></Float>\n"
                       "<Float Name=\"ExposureTimeAbs\"><Value>100.0</Value></Float>\n"
                       "<Integer Name=\"Gain\"><Value>1</Value></Integer>\n"
                       "<Integer Name=\"GainRaw\"><Value>2</Value></Integer>\n"
                       "</RegisterDescription>\n";

// Features the card file writes.
constexpr char kCardDevice[] = SDKTEST_XML_HEAD(
    "CardDevice") "<Category Name=\"Root\"><pFeature>Width</pFeature></Category>\n"
                  "<Integer Name=\"Width\"><Value>0</Value><Min>0</Min><Max>100000</Max></Integer>\n"
                  "<Integer Name=\"Height\"><Value>0</Value><Min>0</Min><Max>100000</Max></Integer>\n"
                  "<Float Name=\"Ratio\"><Value>0</Value><Min>0</Min><Max>100</Max></Float>\n" SDKTEST_BOOLEAN("Enable")
                      SDKTEST_BOOLEAN(
                          "Invert") "<Enumeration Name=\"Mode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                                    "<EnumEntry "
                                    "Name=\"On\"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>\n"
                                    "<String Name=\"Label\"><Value>none</Value></String>\n"
                                    "<Command "
                                    "Name=\"Fire\"><pValue>FireValue</pValue><CommandValue>1</CommandValue></Command>"
                                    "<Integer Name=\"FireValue\"><Value>0</Value></Integer>\n"
                                    "</RegisterDescription>\n";

#undef SDKTEST_BOOLEAN
#undef SDKTEST_XML_HEAD

} // namespace sdktest
