/* A C program's calls of the 20 exports that take a register-description type: C passes any int there. */
#include <LYXSDK/LyxCamApi.h>
#include <stddef.h>

/* Makes one call to each typed export with the same device and type and writes each result into
   codes in call order, so an index in the array identifies the export. The caller must supply room
   for 20 codes; the return value is the number written. Only the status codes leave the function:
   the output variables are passed because the exports take them, and their contents are not read
   afterwards. */
size_t CallTypedExportsWith(void* device, int type, unsigned int* codes)
{
    _LYX_NODE_VAL_INT_ integer;
    _LYX_NODE_VAL_FLOAT_ real;
    bool flag = false;
    _LYX_NODE_VAL_STRING_ text;
    _LYX_NODE_VAL_ENUM_ entries;
    _LYX_CAM_NODE_ nodes[2];
    /* Matches the length of nodes, which is handed over together with it; change the two together. */
    uint32_t count = 2;
    LyxCamNodeType nodeType;
    LyxCamNodeNameSpace nameSpace;
    LyxCamNodeVisibility visibility;
    LyxCamNodeAccessMode accessMode;
    size_t n = 0;
    codes[n++] = LyxCam_GetIntValueEx(device, type, "Width", &integer);
    codes[n++] = LyxCam_SetIntValueEx(device, type, "Width", 8);
    codes[n++] = LyxCam_GetFloatValueEx(device, type, "Gain", &real);
    codes[n++] = LyxCam_SetFloatValueEx(device, type, "Gain", 1.0);
    codes[n++] = LyxCam_GetBoolValueEx(device, type, "Flag", &flag);
    codes[n++] = LyxCam_SetBoolValueEx(device, type, "Flag", true);
    codes[n++] = LyxCam_GetStringValueEx(device, type, "Label", &text);
    codes[n++] = LyxCam_SetStringValueEx(device, type, "Label", "x");
    codes[n++] = LyxCam_GetEnumValueEx(device, type, "Mode", &entries);
    codes[n++] = LyxCam_SetEnumValueEx(device, type, "Mode", 0);
    codes[n++] = LyxCam_SetEnumValueByStringEx(device, type, "Mode", "On");
    codes[n++] = LyxCam_SetCommandValueEx(device, type, "Start");
    codes[n++] = LyxCam_GetNodesEx(device, type, nodes, &count);
    codes[n++] = LyxCam_GetNodeEx(device, type, "Width", &nodeType, &nameSpace, &visibility, &accessMode);
    codes[n++] = LyxCam_GetNodeTypeEx(device, type, "Width", &nodeType);
    codes[n++] = LyxCam_GetNodeNameSpaceEx(device, type, "Width", &nameSpace);
    codes[n++] = LyxCam_GetNodeVisibilityEx(device, type, "Width", &visibility);
    codes[n++] = LyxCam_GetNodeAccessModeEx(device, type, "Width", &accessMode);
    /* With no /nonexistent directory on the machine, a type that gets past the check still finds
       no file to write here or to load in the next call. */
    codes[n++] = LyxCam_FeatureSaveEx(device, type, "/nonexistent/features.txt");
    codes[n++] = LyxCam_FeatureLoadEx(device, type, "/nonexistent/features.txt");
    return n;
}

/* The payload exports that take a pixel or data type, with no payload or source: each must refuse. */
size_t CallPayloadExportsWith(int type, unsigned int* codes)
{
    uint64_t size = 0;
    size_t n = 0;
    /* The address of size is the one valid output pointer among these four calls. The results fill
       codes[0] to codes[3] in call order, so the caller needs at least four slots. */
    codes[n++] = LyxCam_Payload_ConvertImage(NULL, NULL, type, NULL, &size, false);
    codes[n++] = LyxCam_Payload_ConvertImageEx(NULL, NULL, type, NULL, &size, false, 0);
    codes[n++] = LyxCam_Payload_SaveImage(NULL, type, NULL, 1, 1);
    codes[n++] = LyxCam_Payload_LP3D_GetContour(NULL, type, NULL, NULL);
    return n;
}
