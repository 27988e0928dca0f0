# The C API's exports of the built library, name by name: 83 with C linkage, LyxCam_FileAccessReadEx with
# C++ linkage (its node-map parameter in the mangled name), nothing else named LyxCam_, and the API call log.
set(expected
  GetSDKVersion SetSDKLogPath DiscoveryDevices CreateDevice DeleteDevice
  OpenDevice CloseDevice IsDeviceOpen RegisterEventCallback RegisterPayloadCallBack
  SetGrabStrategy GetGrabStrategy SetGrabTimeout GetGrabTimeout SetGrabBufferCount GetGrabBufferCount
  StartGrabbing StopGrabbing Grab FreePayload ClearPayloadBuffer
  FeatureSaveEx FeatureLoadEx FeatureSave FeatureLoad
  Gige_ModifyCamIp Gige_ModifyCamIpEx CL_OpenCam CL_CloseCam CL_IsCamOpen LP3D_SetGrabType
  StartRecord InputOneFrame StopRecord
  Payload_GetAttribute Payload_GetImage Payload_GetChunkList Payload_ConvertImage Payload_ConvertImageEx
  Payload_SaveImage Payload_LP3D_GetMeta Payload_LP3D_GetImage Payload_LP3D_GetPointCounts
  Payload_LP3D_GetContour Payload_LP3D_GetGray Payload_SL3D_GetMeta Payload_SL3D_GetData)
# The eighteen feature exports, each with and without its node-map twin.
foreach(feature GetIntValue SetIntValue GetFloatValue SetFloatValue GetBoolValue SetBoolValue
    GetStringValue SetStringValue GetEnumValue SetEnumValue SetEnumValueByString SetCommandValue
    GetNodes GetNode GetNodeType GetNodeNameSpace GetNodeVisibility GetNodeAccessMode)
  list(APPEND expected ${feature} ${feature}Ex)
endforeach()
list(LENGTH expected expected_count)
if(NOT expected_count EQUAL 83)
  message(FATAL_ERROR "the list holds ${expected_count} names")
endif()

execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[ \t]T LyxCam_[A-Za-z0-9_]+" plain "${symbols}")
string(REGEX REPLACE "[ \t]T LyxCam_" "" plain "${plain}")
list(SORT plain)
list(SORT expected)
if(NOT plain STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${plain})
  set(extra ${plain})
  list(REMOVE_ITEM extra ${expected})
  message(FATAL_ERROR "C exports differ: missing [${missing}], unexpected [${extra}]")
endif()
string(REGEX MATCHALL "[ \t]T _Z[0-9]+LyxCam_[A-Za-z0-9_]+" mangled "${symbols}")
if(NOT mangled MATCHES "^[ \t]T _Z23LyxCam_FileAccessReadExPv19LyxCamDeviceXmlTypePKc$")
  message(FATAL_ERROR "C++ exports named LyxCam_: [${mangled}]")
endif()
if(NOT symbols MATCHES "[ \t][BD] _ZN6LYXSDK11m_logSystemE\n")
  message(FATAL_ERROR "the API call log m_logSystem is not exported")
endif()
