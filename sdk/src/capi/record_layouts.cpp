// The C API's public records byte for byte: customers' programs and stored records rely on these layouts.
#include <LYXSDK/LyxCamApi.h>
#include <cstddef>

// Checks sizes and field offsets while compiling and produces no run-time code. A record that
// grows, shrinks or has a checked field moved stops the build, with the type and field in the
// message when an offset is off. The size checks catch changes at a record's tail, the offset
// checks catch shifts inside it. A new field therefore has to fit into space the record already
// has.
#define LYX_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(_LYX_DEVICE_INFO_) == 2312);
// The list is a 4-byte head and 256 records with no gaps: 4 + 256 * 2312 = 591876. A device field
// needing 8-byte alignment would push the records to offset 8 and break this.
static_assert(sizeof(_LYX_DEVICE_INFO_LIST_) == 591876);
LYX_AT(_LYX_DEVICE_INFO_, tlType, 0);
LYX_AT(_LYX_DEVICE_INFO_, devType, 4);
LYX_AT(_LYX_DEVICE_INFO_, reserved, 8);
// The views share the 2048 bytes left from here to the record's end (2312 - 264), which is the
// bound the view sizes are checked against.
LYX_AT(_LYX_DEVICE_INFO_, info, 264);
LYX_AT(_LYX_DEVICE_INFO_LIST_, devices, 4);

// View offsets from the record start are 264 more than these.
LYX_AT(_LYX_GIGE_DEVICE_INFO_, status, 0);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, displayName, 1);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, manufacturer, 65);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, model, 97);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, version, 129);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, userDefinedName, 161);
// Counted from the start of the device record this is 264 + 177 = 441.
LYX_AT(_LYX_GIGE_DEVICE_INFO_, serialNumber, 177);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, mac, 193);
// The address words follow each other every 4 bytes from here. The mac has at most the 7 bytes
// from 193 before it would push them all on.
LYX_AT(_LYX_GIGE_DEVICE_INFO_, ip, 200);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, subnetMask, 204);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, gateway, 208);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, adapterIp, 212);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, adapterMask, 216);
LYX_AT(_LYX_GIGE_DEVICE_INFO_, adapterName, 220);
static_assert(sizeof(_LYX_GIGE_DEVICE_INFO_) <= 2048);

// The text fields here are 64 bytes apart, unlike the GigE view's: serialNumber is at 321 here and
// at 177 there. A record must be read through the view that fits its device.
LYX_AT(_LYX_USB3_DEVICE_INFO_, displayName, 1);
LYX_AT(_LYX_USB3_DEVICE_INFO_, manufacturer, 65);
LYX_AT(_LYX_USB3_DEVICE_INFO_, model, 129);
LYX_AT(_LYX_USB3_DEVICE_INFO_, version, 193);
LYX_AT(_LYX_USB3_DEVICE_INFO_, userDefinedName, 257);
LYX_AT(_LYX_USB3_DEVICE_INFO_, serialNumber, 321);
LYX_AT(_LYX_USB3_DEVICE_INFO_, guid, 385);
LYX_AT(_LYX_USB3_DEVICE_INFO_, exInfo11, 449);
LYX_AT(_LYX_USB3_DEVICE_INFO_, exInfo10, 513);

LYX_AT(_LYX_CL_DEVICE_INFO_, serialNumber, 321);
LYX_AT(_LYX_CL_DEVICE_INFO_, exInfo21, 385);
LYX_AT(_LYX_CL_DEVICE_INFO_, serialLinkFlag, 386);
LYX_AT(_LYX_CL_DEVICE_INFO_, exInfo30, 388);
LYX_AT(_LYX_CL_DEVICE_INFO_, exInfo23, 392);
// exInfo23 has the 256 bytes from 392 up to here.
LYX_AT(_LYX_CL_DEVICE_INFO_, exInfo27, 648);
LYX_AT(_LYX_CL_DEVICE_INFO_, clSerialPort, 712);
LYX_AT(_LYX_CL_DEVICE_INFO_, clProtocol, 776);
static_assert(sizeof(_LYX_CL_DEVICE_INFO_) <= 2048);

static_assert(sizeof(_LYX_CAM_EVENT_) == 32);
LYX_AT(_LYX_CAM_EVENT_, timeStamp, 8);
LYX_AT(_LYX_CAM_EVENT_, data, 16);
LYX_AT(_LYX_CAM_EVENT_, value, 24);

static_assert(sizeof(_LYX_RECORD_INFO_) == 32);
LYX_AT(_LYX_RECORD_INFO_, frameRate, 12);
LYX_AT(_LYX_RECORD_INFO_, quality, 16);
LYX_AT(_LYX_RECORD_INFO_, enabled, 20);
LYX_AT(_LYX_RECORD_INFO_, path, 24);

static_assert(sizeof(_LYX_NODE_VAL_INT_) == 32);
LYX_AT(_LYX_NODE_VAL_INT_, maxValue, 8);
LYX_AT(_LYX_NODE_VAL_INT_, minValue, 16);
static_assert(sizeof(_LYX_NODE_VAL_FLOAT_) == 32);
static_assert(sizeof(_LYX_NODE_VAL_STRING_) == 1024);
static_assert(sizeof(_LYX_NODE_ENUM_ENTRY_) == 264);
// A 16-byte head and 64 entries: 16 + 64 * 264 = 16912.
static_assert(sizeof(_LYX_NODE_VAL_ENUM_) == 16912);
LYX_AT(_LYX_NODE_VAL_ENUM_, entryCount, 8);
LYX_AT(_LYX_NODE_VAL_ENUM_, entries, 16);

// Two texts of 256 bytes end the record: 20 + 256 = 276, and 276 + 256 = 532.
static_assert(sizeof(_LYX_CAM_NODE_) == 532);
LYX_AT(_LYX_CAM_NODE_, depth, 16);
LYX_AT(_LYX_CAM_NODE_, name, 20);
LYX_AT(_LYX_CAM_NODE_, description, 276);

static_assert(sizeof(_LYX_CAM_IMAGE_ATTRIBUTE_) == 88);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, complete, 8);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, hasChunk, 9);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, timeStamp, 16);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, payloadMode, 24);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, width, 32);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, paddingY, 72);
LYX_AT(_LYX_CAM_IMAGE_ATTRIBUTE_, pixelType, 80);

static_assert(sizeof(_LYX_CAM_CHUNK_) == 24);
// An 8-byte head and 256 chunks: 8 + 256 * 24 = 6152.
static_assert(sizeof(_LYX_CAM_CHUNK_LIST_) == 6152);
LYX_AT(_LYX_CAM_CHUNK_LIST_, chunks, 8);

static_assert(sizeof(_LYX_CAM_LP3D_META_) == 24);
LYX_AT(_LYX_CAM_LP3D_META_, imgID, 8);
LYX_AT(_LYX_CAM_LP3D_META_, framNum, 16);
LYX_AT(_LYX_CAM_LP3D_META_, endMark, 20);

static_assert(sizeof(_LYX_CAM_SL3D_META_) == 24);
// These offsets are not the descriptor chunk's, where the same fields start at 2, 4, 8 and 9, so
// the chunk cannot be copied over the record in one piece.
LYX_AT(_LYX_CAM_SL3D_META_, descWord1, 4);
LYX_AT(_LYX_CAM_SL3D_META_, descLong, 8);
LYX_AT(_LYX_CAM_SL3D_META_, descFlag, 12);
LYX_AT(_LYX_CAM_SL3D_META_, descText, 13);

static_assert(sizeof(_LYX_CAM_SL3D_DATA_) == 176);
LYX_AT(_LYX_CAM_SL3D_DATA_, info2, 8);
LYX_AT(_LYX_CAM_SL3D_DATA_, value4, 12);
LYX_AT(_LYX_CAM_SL3D_DATA_, short20, 28);
LYX_AT(_LYX_CAM_SL3D_DATA_, short22, 32);
LYX_AT(_LYX_CAM_SL3D_DATA_, param0, 40);
// Eight doubles without a gap: 40 + 7 * 8 = 96.
LYX_AT(_LYX_CAM_SL3D_DATA_, param7, 96);
LYX_AT(_LYX_CAM_SL3D_DATA_, paramFlag, 104);
LYX_AT(_LYX_CAM_SL3D_DATA_, paramText, 105);
LYX_AT(_LYX_CAM_SL3D_DATA_, planeData, 168);
