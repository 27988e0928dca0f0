// The C API tests' remote-device description: features of every kind and the odd cases around them.
#include "capi_fixture.h"

namespace capitest {

// Supplies the feature elements that Description() wraps into a whole register description and
// TextXml loads as a node map. Shared is listed under both Root and Acquisition, so a walk of the
// tree meets it twice. Hidden and the entry Locked take their availability from Never, whose value
// 0 makes them unavailable. Limits and increments give grids that don't start at 0: Signed counts
// from -7 in steps of 4, so -3 lies on its grid, while Below has the single legal value -8.
// Booleans and commands store into separate integers that a test can read directly; StuckValue
// already equals Stuck's command value.
const char kFeatures[] = R"(
  <Category Name="Root">
    <pFeature>Width</pFeature><pFeature>OffsetX</pFeature><pFeature>OffsetY</pFeature>
    <pFeature>Acquisition</pFeature><pFeature>Hidden</pFeature><pFeature>Shared</pFeature>
  </Category>
  <Category Name="Acquisition">
    <pFeature>ExposureTimeAbs</pFeature><pFeature>GainRaw</pFeature><pFeature>Shared</pFeature>
    <pFeature>Secret</pFeature>
  </Category>
  <Category Name="Hidden"><pIsAvailable>Never</pIsAvailable><pFeature>Buried</pFeature></Category>
  <Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
  <Integer Name="OffsetX"><Value>32</Value><Min>0</Min><Max>1000</Max><Inc>4</Inc></Integer>
  <Integer Name="OffsetY"><Value>8</Value><Min>0</Min><Max>4095</Max><Inc>2</Inc></Integer>
  <Integer Name="Signed"><Value>-3</Value><Min>-7</Min><Max>100</Max><Inc>4</Inc></Integer>
  <Integer Name="Centred"><Value>0</Value><Min>-8</Min><Max>100</Max><Inc>4</Inc></Integer>
  <Integer Name="Below"><Value>-8</Value><Min>-8</Min><Max>-5</Max><Inc>4</Inc></Integer>
  <Integer Name="Bottom"><Value>0</Value><Min>-9223372036854775808</Min><Max>100</Max><Inc>3</Inc></Integer>
  <Integer Name="ReadOnly"><ImposedAccessMode>RO</ImposedAccessMode><Value>5</Value></Integer>
  <Integer Name="Buried"><Value>1</Value></Integer>
  <Integer Name="Shared"><Value>2</Value></Integer>
  <Integer Name="Secret"><ImposedAccessMode>WO</ImposedAccessMode><Value>3</Value></Integer>
  <Integer Name="GainRaw"><Value>12</Value><Min>0</Min><Max>100</Max></Integer>
  <Float Name="ExposureTimeAbs"><Value>100.5</Value><Min>10</Min><Max>1000</Max></Float>
  <Float Name="ExposureTimeRaw"><Value>7</Value><Min>0</Min><Max>1000</Max></Float>
  <Float Name="TriggerDelayRaw"><Value>3</Value><Min>0</Min><Max>1000</Max></Float>
  <Float Name="StepFloat"><Value>1</Value><Min>0</Min><Max>10</Max><Inc>0.5</Inc></Float>
  <Float Name="WidthAbs"><Value>1</Value><Min>0</Min><Max>10</Max></Float>
  <Boolean Name="Flag"><pValue>FlagValue</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Boolean Name="WriteOnlyFlag"><ImposedAccessMode>WO</ImposedAccessMode><pValue>FlagValue</pValue>
    <OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="FlagValue"><Value>0</Value></Integer>
  <String Name="Label"><Value>cam</Value></String>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Locked"><pIsAvailable>Never</pIsAvailable><Value>1</Value></EnumEntry>
    <EnumEntry Name="Once"><Value>2</Value></EnumEntry>
    <Value>2</Value>
  </Enumeration>
  <Integer Name="Never"><Value>0</Value></Integer>
  <Command Name="Fire"><pValue>FireValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="FireValue"><Value>0</Value></Integer>
  <Command Name="Stuck"><pValue>StuckValue</pValue><CommandValue>1</CommandValue></Command>
  <Integer Name="StuckValue"><Value>1</Value></Integer>
  <Boolean Name="EnableExtraction"><pValue>Extraction</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="Extraction"><Value>0</Value></Integer>
  <Boolean Name="EnableImage"><pValue>Image</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="Image"><Value>1</Value></Integer>
  <Boolean Name="EnableCalibration"><pValue>Calibration</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="Calibration"><Value>0</Value></Integer>
  <Boolean Name="BatchEnable"><pValue>Batch</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="Batch"><Value>0</Value></Integer>
  <Integer Name="Scaler"><Value>1024</Value></Integer>
  <Enumeration Name="DepthDataType">
    <EnumEntry Name="Uint16_t"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Uint32_t"><Value>2</Value></EnumEntry>
    <Value>1</Value>
  </Enumeration>
  <Port Name="Device"/>
)";

} // namespace capitest
