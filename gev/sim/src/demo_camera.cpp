// The `make run` camera: its description written from one feature table, its power-up registers, its test
// picture and the thread that plays its free run.
#include "gevsim/demo_camera.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace GenTL::test {

namespace {

using namespace demo;

// Each register of the table is a word of its own.
constexpr bool RegistersApart()
{
    // The register table expands into this array, so a register added to the table is compared
    // with the others at compile time.
    constexpr std::uint32_t addresses[] = {
#define GEVSIM_DEMO_ADDRESS(name, address) address,
        GEVSIM_DEMO_REGISTERS(GEVSIM_DEMO_ADDRESS)
#undef GEVSIM_DEMO_ADDRESS
    };
    for (std::size_t i = 0; i < std::size(addresses); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Dividing by four gives the word an address lies in: 0xA0E0 and 0xA0E2 both give
            // 0x2838 and would clash, while 0xA0E4 gives 0x2839.
            if (addresses[i] / 4 == addresses[j] / 4) {
                return false;
            }
        }
    }
    return true;
}
static_assert(RegistersApart(), "two registers of the demo camera share a word");

// The kind decides which nodes Describe() writes, how DefaultWord() encodes the power-up value and
// whether a user set holds the feature. The RO forms differ from their writable twins in access
// mode and caching.
enum class Kind { Int, IntRO, Float, FloatRO, Enum, Bool, Command, String };

// One row of the feature table. Rows are filled by position, so a field added or moved here shifts
// the values of the rows in Groups().
struct Feature {
    Kind kind;
    const char* name;
    std::uint32_t address;
    const char* description;
    // Only the integer kinds have `inc` written to the description; the float rows pass 0 for it.
    double min = 0, max = 0, inc = 1; // numbers; for strings `max` is the register length
    const char* unit = "";
    // An entry's position is its register value, so a name inserted in the middle renumbers those
    // after it, and the numbers that loop() and DemoPixel() test have to follow. PixelFormat is
    // the exception, with a fixed code.
    std::vector<const char*> entries {}; // enumerations, values 0, 1, ...
    std::vector<const char*> selects {}; // features this selector indexes
    const char* visibility = "Beginner";
    // Rows that leave this out power up as 0, which is the first entry of an enumeration, false
    // for a switch and idle for a command.
    double value = 0; // power-up value; enumerations by entry index
};

// Each group becomes one category of the description, listed under Root in table order.
struct Group {
    const char* name;
    std::vector<Feature> features;
};

// Power-up values of the registers behind the table; strings come from the bootstrap area.
const std::vector<Group>& Groups()
{
    // Built once, on the first call, and shared after that by the description, the power-up values
    // and the user sets. A feature added here therefore reaches all three without further code.
    static const std::vector<Group> groups = {
        { "DeviceControl",
            {
                { Kind::String, "DeviceVendorName", 0x0048, "Name of the manufacturer of the device.", 0, 32 },
                { Kind::String, "DeviceModelName", 0x0068, "Model of the device.", 0, 32 },
                { Kind::String, "DeviceVersion", 0x0088, "Version of the device.", 0, 32 },
                { Kind::String, "DeviceSerialNumber", 0x00D8, "Serial number of the device.", 0, 16 },
                { Kind::String, "DeviceUserID", 0x00E8, "User-programmable device identifier.", 0, 16 },
                { Kind::FloatRO, "DeviceTemperature", kDeviceTemperature, "Temperature of the sensor board.", -40, 120,
                    0, "C", {}, {}, "Beginner", 41.5 },
            } },
        { "ImageFormatControl",
            {
                { Kind::IntRO, "SensorWidth", 0xA0E0, "Effective width of the sensor in pixels.", 0, kSensorWidth, 1,
                    "", {}, {}, "Expert", kSensorWidth },
                { Kind::IntRO, "SensorHeight", 0xA0E4, "Effective height of the sensor in pixels.", 0, kSensorHeight, 1,
                    "", {}, {}, "Expert", kSensorHeight },
                { Kind::Int, "Width", kWidth, "Width of the image provided by the device (in pixels).", 64,
                    kSensorWidth, 16, "", {}, {}, "Beginner", kSensorWidth },
                { Kind::Int, "Height", kHeight, "Height of the image provided by the device (in pixels).", 64,
                    kSensorHeight, 2, "", {}, {}, "Beginner", kSensorHeight },
                { Kind::Int, "OffsetX", kOffsetX, "Horizontal offset from the origin to the region of interest.", 0,
                    kSensorWidth - 64, 16 },
                { Kind::Int, "OffsetY", kOffsetY, "Vertical offset from the origin to the region of interest.", 0,
                    kSensorHeight - 64, 2 },
                { Kind::Bool, "ReverseX", kReverseX, "Flip the image horizontally." },
                { Kind::Bool, "ReverseY", kReverseY, "Flip the image vertically." },
                { Kind::Enum, "PixelFormat", kPixelFormat, "Format of the pixel data.", 0, 0, 1, "", { "Mono8" } },
                { Kind::Enum, "TestPattern", kTestPattern, "Picture the sensor stand-in produces.", 0, 0, 1, "",
                    { "MovingRamp", "GreyBars", "Flat" } },
            } },
        { "AcquisitionControl",
            {
                { Kind::Enum, "AcquisitionMode", kAcquisitionMode, "Sets the acquisition mode of the device.", 0, 0, 1,
                    "", { "Continuous", "SingleFrame", "MultiFrame" } },
                { Kind::Command, "AcquisitionStart", kAcquisitionStart, "Starts the acquisition of the device." },
                { Kind::Command, "AcquisitionStop", kAcquisitionStop, "Stops the acquisition of the device." },
                { Kind::Bool, "AcquisitionFrameRateEnable", kFrameRateEnable,
                    "Enables the frame rate set in AcquisitionFrameRate." },
                { Kind::Float, "AcquisitionFrameRate", kFrameRate, "Frame rate the device acquires at.", 1, 60, 0, "Hz",
                    {}, {}, "Beginner", 30 },
                { Kind::FloatRO, "ResultingFrameRate", kResultingFrameRate, "Frame rate the device reaches now.", 0,
                    1000, 0, "Hz" },
                { Kind::Enum, "ExposureAuto", kExposureAuto, "Sets the automatic exposure mode.", 0, 0, 1, "",
                    { "Off", "Once", "Continuous" } },
                { Kind::Float, "ExposureTime", kExposureTime, "Exposure time in microseconds.", 20, 1000000, 0, "us",
                    {}, {}, "Beginner", 10000 },
                { Kind::Enum, "TriggerSelector", kTriggerSelector, "Selects the type of trigger to configure.", 0, 0, 1,
                    "", { "FrameStart" }, { "TriggerMode", "TriggerSource", "TriggerActivation", "TriggerDelay" } },
                { Kind::Enum, "TriggerMode", kTriggerMode, "Controls whether the selected trigger is active.", 0, 0, 1,
                    "", { "Off", "On" } },
                { Kind::Enum, "TriggerSource", kTriggerSource, "Internal signal or physical input of the trigger.", 0,
                    0, 1, "", { "Software", "Line0", "Line2" } },
                { Kind::Enum, "TriggerActivation", kTriggerActivation, "Edge or level that activates the trigger.", 0,
                    0, 1, "", { "RisingEdge", "FallingEdge" } },
                { Kind::Float, "TriggerDelay", kTriggerDelay, "Delay from the trigger to the exposure.", 0, 1000000, 0,
                    "us" },
                { Kind::Command, "TriggerSoftware", kTriggerSoftware, "Generates a software trigger." },
            } },
        { "AnalogControl",
            {
                { Kind::Enum, "GainAuto", kGainAuto, "Sets the automatic gain control mode.", 0, 0, 1, "",
                    { "Off", "Once", "Continuous" } },
                { Kind::Float, "Gain", kGain, "Gain applied to the image in dB.", 0, 24, 0, "dB" },
                { Kind::Float, "BlackLevel", kBlackLevel, "Black level of the image.", 0, 255, 0, "", {}, {},
                    "Expert" },
                { Kind::Bool, "GammaEnable", kGammaEnable, "Enables the gamma correction." },
                { Kind::Float, "Gamma", kGamma, "Gamma correction of the pixel intensity.", 0.25, 4, 0, "", {}, {},
                    "Beginner", 1 },
                { Kind::Int, "Brightness", kBrightness, "Brightness of the image.", 0, 100, 1, "", {}, {}, "Beginner",
                    50 },
                { Kind::Int, "Contrast", kContrast, "Contrast of the image.", 0, 100, 1, "", {}, {}, "Beginner", 50 },
            } },
        { "DigitalIOControl",
            {
                { Kind::Enum, "LineSelector", kLineSelector, "Selects the physical line to configure.", 0, 0, 1, "",
                    { "Line0", "Line1", "Line2" }, { "LineMode", "LineSource", "LineInverter", "LineDebouncerTime" } },
                { Kind::Enum, "LineMode", kLineMode, "Input or output of the selected line.", 0, 0, 1, "",
                    { "Input", "Output" } },
                { Kind::Enum, "LineSource", kLineSource, "Signal that drives the selected output line.", 0, 0, 1, "",
                    { "ExposureActive", "FrameTriggerWait", "UserOutput0" } },
                { Kind::Bool, "LineInverter", kLineInverter, "Inverts the signal of the selected line." },
                { Kind::Float, "LineDebouncerTime", kLineDebouncerTime, "Debounce time of the selected input.", 0, 5000,
                    0, "us" },
            } },
        { "UserSetControl",
            {
                { Kind::Enum, "UserSetSelector", kUserSetSelector, "Selects the user set to load, save or configure.",
                    0, 0, 1, "", { "Default", "UserSet1", "UserSet2" }, { "UserSetLoad", "UserSetSave" } },
                { Kind::Command, "UserSetLoad", kUserSetLoad, "Loads the selected user set and makes it active." },
                { Kind::Command, "UserSetSave", kUserSetSave, "Saves the active settings to the selected user set." },
                { Kind::Enum, "UserSetDefault", kUserSetDefault, "User set the device loads when it starts.", 0, 0, 1,
                    "", { "Default", "UserSet1", "UserSet2" } },
            } },
    };
    return groups;
}

std::string Hex(std::uint32_t v)
{
    // The longest result, 0xFFFFFFFF, takes ten characters and the terminator, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

std::string Number(double v)
{
    // The stream's default format keeps six significant digits: 0.25 stays 0.25, but 1000000
    // becomes 1e+06. That form suits the limits of a Float; the limits of an Integer have to stay
    // below a million to be written as plain digits.
    std::ostringstream out;
    out << v;
    return out.str();
}

// A read-only register is one the device changes on its own (a frame rate, a temperature): no cached copy.
const char* Volatile(const char* access)
{
    // The comparison goes through std::string so that it looks at the text and not at the
    // pointers.
    return std::string(access) == "RO" ? "<Cachable>NoCache</Cachable>" : "";
}

// Writes the hidden four-byte register node that a visible feature reaches through its pValue. The
// name passed in has to be the one the feature refers to, or the reference leads nowhere.
void IntRegister(std::ostringstream& x, const std::string& name, std::uint32_t address, const char* access)
{
    x << "  <IntReg Name=\"" << name << "\"><Visibility>Invisible</Visibility><Address>" << Hex(address)
      << "</Address><Length>4</Length><AccessMode>" << access << "</AccessMode><pPort>Device</pPort>"
      << Volatile(access) << "<Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>\n";
}

// Writes the visible node of a feature and then its register node, named after it with Reg added:
// Width becomes an Integer whose pValue is WidthReg. A string needs one node only, since StringReg
// is a feature and a register at once.
void Describe(std::ostringstream& x, const Feature& f)
{
    const std::string reg = std::string(f.name) + "Reg";
    // The text begins inside the opening tag and closes it, so each case puts only the element's
    // name in front. Names and descriptions go in as they stand, so the table must hold no
    // characters that XML reserves.
    const std::string head = std::string("Name=\"") + f.name + "\" NameSpace=\"Standard\"><ToolTip>" + f.description
        + "</ToolTip><Description>" + f.description + "</Description><Visibility>" + f.visibility + "</Visibility>";
    switch (f.kind) {
    case Kind::Int:
    case Kind::IntRO:
        x << "  <Integer " << head << "<pValue>" << reg << "</pValue><Min>" << Number(f.min) << "</Min><Max>"
          << Number(f.max) << "</Max><Inc>" << Number(f.inc) << "</Inc></Integer>\n";
        IntRegister(x, reg, f.address, f.kind == Kind::Int ? "RW" : "RO");
        break;
    case Kind::Float:
    case Kind::FloatRO:
        x << "  <Float " << head << "<pValue>" << reg << "</pValue><Min>" << Number(f.min) << "</Min><Max>"
          << Number(f.max) << "</Max><Unit>" << f.unit << "</Unit></Float>\n";
        // Floats need a register node of their own type, because the four bytes are an IEEE number
        // and not an integer; FloatWord() and FloatOf() are the matching conversions on the device
        // side.
        x << "  <FloatReg Name=\"" << reg << "\"><Visibility>Invisible</Visibility><Address>" << Hex(f.address)
          << "</Address><Length>4</Length><AccessMode>" << (f.kind == Kind::Float ? "RW" : "RO")
          << "</AccessMode><pPort>Device</pPort>" << Volatile(f.kind == Kind::Float ? "RW" : "RO")
          << "<Endianess>BigEndian</Endianess></FloatReg>\n";
        break;
    case Kind::Enum: {
        x << "  <Enumeration " << head;
        // Tells the client which features depend on this selector, so that it can read them again
        // after the selector changes.
        for (const char* selected : f.selects)
            x << "<pSelected>" << selected << "</pSelected>";
        // The index becomes the value, so the names of TriggerSource get Software 0, Line0 1 and
        // Line2 2, whatever number a name contains.
        for (std::size_t i = 0; i < f.entries.size(); ++i) {
            // A pixel format's entry value is its GigE Vision code.
            const std::uint32_t value = std::string(f.name) == "PixelFormat" ? 0x01080001u : std::uint32_t(i);
            x << "<EnumEntry Name=\"" << f.entries[i] << "\"><Value>" << value << "</Value></EnumEntry>";
        }
        x << "<pValue>" << reg << "</pValue></Enumeration>\n";
        IntRegister(x, reg, f.address, "RW");
        break;
    }
    case Kind::Bool:
        x << "  <Boolean " << head << "<pValue>" << reg << "</pValue><OnValue>1</OnValue><OffValue>0</OffValue>"
          << "</Boolean>\n";
        IntRegister(x, reg, f.address, "RW");
        break;
    case Kind::Command:
        // Executing the command writes 1 to its register, and the pump thread finds it by polling
        // for a value other than 0.
        x << "  <Command " << head << "<pValue>" << reg << "</pValue><CommandValue>1</CommandValue></Command>\n";
        IntRegister(x, reg, f.address, "RW");
        break;
    case Kind::String:
        // `max` serves as the length in bytes here. The user's own name for the device is the one
        // string a client may write.
        x << "  <StringReg " << head << "<Address>" << Hex(f.address) << "</Address><Length>" << Number(f.max)
          << "</Length><AccessMode>" << (std::string(f.name) == "DeviceUserID" ? "RW" : "RO")
          << "</AccessMode><pPort>Device</pPort></StringReg>\n";
        break;
    }
}

// Puts the whole XML together: the Root category, then each group's category followed by its
// features, then the transport layer nodes and last the port. Nodes refer to each other by name,
// so a name may be used before its node is written.
std::string BuildDescription()
{
    std::ostringstream x;
    // The raw string opens directly with the XML declaration, which has to be the very first
    // characters of the document.
    x << R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="LX-DEMO1280" VendorName="Lyx" StandardNameSpace="GEV" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="2" SubMinorVersion="0"
  ToolTip="Simulated 1.3 megapixel area-scan camera" ProductGuid="3C1D5E20-7A41-4F61-9B0E-6D2A44C10001"
  VersionGuid="3C1D5E20-7A41-4F61-9B0E-6D2A44C10102" xmlns="http://www.genicam.org/GenApi/Version_1_1">
)";
    x << "  <Category Name=\"Root\" NameSpace=\"Standard\">";
    for (const Group& g : Groups())
        x << "<pFeature>" << g.name << "</pFeature>";
    // This category is added by hand because its features sit on stream channel registers and a
    // formula, not on rows of the table.
    x << "<pFeature>TransportLayerControl</pFeature></Category>\n";
    for (const Group& g : Groups()) {
        x << "  <Category Name=\"" << g.name << "\" NameSpace=\"Standard\">";
        for (const Feature& f : g.features)
            x << "<pFeature>" << f.name << "</pFeature>";
        x << "</Category>\n";
        for (const Feature& f : g.features)
            Describe(x, f);
    }
    // The stream channel's packet size is the low half of its bootstrap register.
    x << R"(  <Category Name="TransportLayerControl" NameSpace="Standard"><pFeature>PayloadSize</pFeature>
    <pFeature>GevSCPSPacketSize</pFeature><pFeature>GevSCPD</pFeature></Category>
  <IntSwissKnife Name="PayloadSize" NameSpace="Standard"><Visibility>Expert</Visibility>
    <pVariable Name="W">Width</pVariable><pVariable Name="H">Height</pVariable><Formula>W * H</Formula></IntSwissKnife>
  <Integer Name="GevSCPSPacketSize" NameSpace="Standard"><ToolTip>Packet size of the stream channel.</ToolTip>
    <Visibility>Expert</Visibility><pValue>GevSCPSPacketSizeReg</pValue><Min>576</Min><Max>9000</Max><Inc>4</Inc>
  </Integer>
  <MaskedIntReg Name="GevSCPSPacketSizeReg"><Visibility>Invisible</Visibility><Address>0xD04</Address>
    <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>31</LSB><MSB>16</MSB>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></MaskedIntReg>
  <Integer Name="GevSCPD" NameSpace="Standard"><ToolTip>Delay between the stream channel's packets.</ToolTip>
    <Visibility>Expert</Visibility><pValue>GevSCPDReg</pValue><Min>0</Min><Max>100000</Max><Inc>1</Inc></Integer>
)";
    // The GevSCPD feature above names this register as its pValue, so the two names have to stay
    // alike.
    IntRegister(x, "GevSCPDReg", 0xD08, "RW");
    // The register nodes all name Device as their pPort, so the description cannot be used without
    // this node.
    x << "  <Port Name=\"Device\"/>\n</RegisterDescription>\n";
    return x.str();
}

// Narrows the value to a 32-bit float and returns its bits unchanged: 30 becomes 0x41F00000, not
// 0x1E.
std::uint32_t FloatWord(double v)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

// The inverse of FloatWord(); widening the float to double loses nothing.
double FloatOf(std::uint32_t word)
{
    return static_cast<double>(std::bit_cast<float>(word));
}

// The register word of a feature's power-up value.
std::uint32_t DefaultWord(const Feature& f)
{
    // Tested first because the table row leaves its value at 0, which is not the code the
    // description gives for Mono8.
    if (std::string(f.name) == "PixelFormat")
        return 0x01080001u;
    // Float features need the bits of the number. A plain 30 in the frame rate register would read
    // back as a tiny fraction near zero.
    return f.kind == Kind::Float || f.kind == Kind::FloatRO ? FloatWord(f.value) : std::uint32_t(f.value);
}

// 5 x 7 digits, one row a byte, bit 4 the leftmost column.
constexpr std::uint8_t kDigits[10][7] = {
    { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E },
    { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E },
    { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F },
    { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E },
    { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 },
    { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E },
    { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E },
    { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 },
    { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E },
    { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C },
};
// With eight digits the counter shows leading zeros and starts again from zero at block 100000000.
constexpr std::uint32_t kCounterDigits = 8;
constexpr std::uint32_t kCell = 6; // a digit's width in font pixels, with its gap
constexpr std::uint32_t kScale = 6; // screen pixels per font pixel
// X and Y are the top left corner of the first digit; the box begins `kCounterPad` pixels further
// out, at 16, 16.
constexpr std::uint32_t kCounterX = 24, kCounterY = 24, kCounterPad = 8;

// The counter's pixel: 255 on a digit's stroke, 0 in its box, -1 outside the box.
int CounterPixel(std::uint64_t block, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t boxX = kCounterX - kCounterPad, boxY = kCounterY - kCounterPad;
    // Eight digits of 6 x 6 pixels and the padding make 304 pixels, and seven rows of 6 with
    // padding make 58. The box covers x from 16 to 319 and y from 16 to 73.
    const std::uint32_t boxW = kCounterDigits * kCell * kScale + 2 * kCounterPad, boxH = 7 * kScale + 2 * kCounterPad;
    if (x < boxX || y < boxY || x >= boxX + boxW || y >= boxY + boxH)
        return -1;
    // The left and top padding are answered before the subtraction below, which is unsigned and
    // would wrap.
    if (x < kCounterX || y < kCounterY)
        return 0;
    // Turns screen pixels into font pixels and then into a digit and its column: x = 70 gives fx =
    // 46 / 6 = 7, which is column 1 of digit 1.
    const std::uint32_t fx = (x - kCounterX) / kScale, fy = (y - kCounterY) / kScale;
    const std::uint32_t digit = fx / kCell, column = fx % kCell;
    // Covers the right and bottom padding and the empty sixth column between digits, and keeps the
    // index into `kDigits` in range.
    if (digit >= kCounterDigits || fy >= 7 || column >= 5)
        return 0;
    // Digit 0 is the leftmost, so the digits to its right are divided away. For block 1234, shown
    // as 00001234, digit 5 takes two divisions: 1234, 123, 12, and 12 % 10 gives 2.
    std::uint64_t value = block;
    for (std::uint32_t i = digit + 1; i < kCounterDigits; ++i)
        value /= 10;
    const std::uint8_t row = kDigits[value % 10][fy];
    // Column 0 is bit 4. A row of 0x0E is 01110 in binary, so columns 1 to 3 are lit and the two
    // outer ones stay dark.
    return (row >> (4 - column)) & 1u ? 255 : 0;
}

// The picture settings that the pump thread writes and the stream's pattern function reads. The
// mutex covers all three, so a reader never sees a new width with an old height.
struct PumpState {
    std::mutex mutex;
    DemoExposure exposure;
    std::uint32_t width = kSensorWidth;
    std::uint32_t height = kSensorHeight;
};

// Describes a stream of fixed size whose pixels are computed on demand. The size is part of the
// configuration, while exposure, gain, flips and pattern come from `state` at each call, so
// changing those needs no new stream.
gev::sim::StreamConfig StreamFor(std::uint32_t width, std::uint32_t height, const std::shared_ptr<PumpState>& state)
{
    gev::sim::StreamConfig stream;
    stream.width = width;
    stream.height = height;
    stream.pixel_format = 0x01080001;
    // The function holds its own reference to the state, which therefore lives as long as the
    // stream keeps the function, even after loop() has returned.
    stream.pattern = [state](std::uint64_t block, std::size_t offset, std::uint8_t* out, std::size_t size) {
        DemoExposure exposure;
        std::uint32_t w = 0, h = 0;
        {
            // The settings are copied under the lock and the pixels computed after it, so the pump
            // does not wait while a piece of the picture is drawn.
            std::lock_guard lock(state->mutex);
            exposure = state->exposure;
            w = state->width;
            h = state->height;
        }
        for (std::size_t i = 0; i < size; ++i) {
            // `offset` is the position of this piece in the frame. At one byte a pixel and 1280
            // pixels a row, byte 1300 is x = 20 in row 1.
            const std::size_t at = offset + i;
            // A width of zero would make the division fail; loop() never stores less than 64.
            out[i] = w == 0 ? 0 : DemoPixel(block, std::uint32_t(at % w), std::uint32_t(at / w), w, h, exposure);
        }
    };
    return stream;
}

} // namespace

// The text is built on the first call and kept for the life of the program, so the pointer stays
// valid and repeated calls return the same one.
const char* DemoDescription()
{
    static const std::string description = BuildDescription();
    return description.c_str();
}

// Sets the identity fields and leaves the rest of the configuration, such as addresses and the
// description, to the caller.
void DemoIdentity(gev::sim::SimConfig& config)
{
    config.manufacturer = "Lyx Vision";
    config.model = "LX-DEMO1280";
    // A camera as shipped has no name of its own: the viewer lists it by model and serial number.
    config.user_name.clear();
    config.version = "1.2.0";
}

// Brings the registers behind the table to their power-up values. The pump does not do this
// itself: on registers that hold zero its limits would give a 64 x 64 picture with a 20 us
// exposure.
void LoadDemoDefaults(gev::sim::GevSimulator& sim)
{
    for (const Group& g : Groups())
        for (const Feature& f : g.features) {
            // A string's address lies in the bootstrap area, and writing a word there would
            // overwrite its first four characters.
            if (f.kind == Kind::String)
                continue;
            sim.set_reg(f.address, DefaultWord(f));
        }
}

// Computes one pixel from its arguments alone, so a frame can be drawn in pieces and in any order.
// The steps are flip, counter, pattern and then brightness; x and y have to lie inside the
// picture.
std::uint8_t DemoPixel(std::uint64_t block, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
    const DemoExposure& e)
{
    // At a width of 1280 column 0 shows what column 1279 would. The flip comes before the counter
    // is drawn, so the digits are mirrored along with the picture.
    if (e.reverseX)
        x = width - 1 - x;
    if (e.reverseY)
        y = height - 1 - y;
    // The counter returns before the brightness is applied, so it stays readable at any exposure
    // and gain.
    if (const int counter = CounterPixel(block, x, y); counter >= 0)
        return std::uint8_t(counter);
    double level = 0;
    // The lowest quarter shows the grey bars under the moving ramp as well: at a height of 1024
    // they begin at row 768.
    const std::uint32_t barsTop = height - height / 4;
    // The numbers follow the entries of TestPattern: 0 is MovingRamp, 1 GreyBars and 2 Flat.
    if (e.pattern == 2) {
        level = 128;
    } else if (e.pattern == 1 || y >= barsTop) {
        // Eight grey levels from black to white, left to right.
        level = double(std::min<std::uint32_t>(7, x * 8 / std::max<std::uint32_t>(width, 1))) * 255.0 / 7.0;
    } else {
        // A diagonal ramp that moves four pixels a frame.
        level = double((x + y / 2 + block * 4) % 256);
    }
    // 10 ms at 0 dB shows the picture as it is; twice the exposure or 6 dB more gain doubles it.
    const double scale = e.exposureUs / 10000.0 * std::pow(10.0, e.gainDb / 20.0);
    // Too bright a pixel saturates instead of wrapping: the flat level of 128 at 20 ms and 0 dB
    // gives 256 and is cut to 255. Fractions are dropped, so the second bar's 36.4 becomes 36.
    return std::uint8_t(std::clamp(level * scale, 0.0, 255.0));
}

// Starts the thread at once. `runIn` is called on the new thread and has to call the function it
// is given, which lets the caller run the loop inside a namespace, for example. The loop may begin
// before the constructor ends, so the members it uses have to be initialised ahead of `thread_`.
DemoCameraPump::DemoCameraPump(gev::sim::GevSimulator& sim, Runner runIn)
    : sim_(sim)
    , thread_([this, runIn = std::move(runIn)] { runIn([this] { loop(); }); })
{
}

DemoCameraPump::~DemoCameraPump()
{
    // The flag is read once a round, so the join can take as long as the sleep of a frame, up to a
    // second at 1 Hz. The simulator has to exist until the join returns.
    running_ = false;
    thread_.join();
}

// Plays the camera by polling. Each round reads the registers, publishes the picture settings,
// sends a frame if one is due, updates the measured values, serves the commands and sleeps. A
// change made by a client takes effect in the next round.
void DemoCameraPump::loop()
{
    using clock = std::chrono::steady_clock;
    auto state = std::make_shared<PumpState>();
    // Zero can never equal a size limited to at least 64, so the first round always sets the
    // stream.
    std::uint32_t width = 0, height = 0;
    std::uint64_t block = 0;
    auto last = clock::now();
    double reached = 0;
    while (running_) {
        // A client may write any number to a register, so each value is brought into its range
        // before use.
        const std::uint32_t w = std::clamp<std::uint32_t>(sim_.reg(kWidth), 64, kSensorWidth);
        const std::uint32_t h = std::clamp<std::uint32_t>(sim_.reg(kHeight), 64, kSensorHeight);
        DemoExposure exposure;
        exposure.exposureUs = std::clamp(FloatOf(sim_.reg(kExposureTime)), 20.0, 1e6);
        exposure.gainDb = std::clamp(FloatOf(sim_.reg(kGain)), 0.0, 24.0);
        exposure.reverseX = sim_.reg(kReverseX) != 0;
        exposure.reverseY = sim_.reg(kReverseY) != 0;
        // Any number above 2 is taken as 2, the flat picture.
        exposure.pattern = int(std::min<std::uint32_t>(sim_.reg(kTestPattern), 2));
        {
            // Published before the stream is replaced, so the new stream's pattern function finds
            // the matching size from its first call.
            std::lock_guard lock(state->mutex);
            state->exposure = exposure;
            state->width = w;
            state->height = h;
        }
        // The stream is replaced only when the size changes; the other settings reach the running
        // one through `state`.
        if (w != width || h != height) {
            width = w;
            height = h;
            sim_.set_stream(StreamFor(w, h, state));
        }
        // A frame takes at least its exposure; the rate setting slows the free run further.
        double rate = 30;
        if (sim_.reg(kFrameRateEnable) != 0)
            rate = std::clamp(FloatOf(sim_.reg(kFrameRate)), 1.0, 60.0);
        // An exposure of 100000 us allows 10 frames a second even when 30 are set, while one of
        // 10000 us would allow 100 and leaves the 30 alone.
        rate = std::min(rate, 1e6 / exposure.exposureUs);
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / rate));
        bool send = true;
        // In trigger mode a round sends only if a software trigger is waiting.
        if (sim_.reg(kTriggerMode) != 0) {
            // Software triggers only; a line trigger never comes in the simulation.
            send = sim_.reg(kTriggerSource) == 0 && sim_.reg(kTriggerSoftware) != 0;
            // Cleared whether or not it fired, so one command gives one frame at most, and one
            // given while a line is the source is dropped.
            sim_.set_reg(kTriggerSoftware, 0);
        }
        if (send) {
            // The number grows only with a frame sent, so waiting for a trigger leaves no gap; the
            // first frame is number 1.
            sim_.send_frame(++block);
            ++sent_;
            const auto now = clock::now();
            const double seconds = std::chrono::duration<double>(now - last).count();
            last = now;
            // Guards the division. The first rate is taken whole and later ones count for a tenth:
            // after 30 Hz, an interval of 50 ms gives 27 + 2 = 29.
            if (seconds > 0)
                reached = reached == 0 ? 1.0 / seconds : reached * 0.9 + 0.1 / seconds;
            sim_.set_reg(kResultingFrameRate, FloatWord(reached));
        }
        // The temperature drifts with the frame number so that a client sees it change: block 75
        // gives 41.75, and it stays between 41.5 and 41.99.
        sim_.set_reg(kDeviceTemperature, FloatWord(41.5 + double(block % 50) / 100.0));
        // Runs on this thread after the settings were used, so a loaded set shows from the next
        // round on.
        run_user_sets();
        // Commands are done once seen.
        for (std::uint32_t command : { kAcquisitionStart, kAcquisitionStop })
            sim_.set_reg(command, 0);
        if (send)
            std::this_thread::sleep_until(last + period);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Saves the writable settings into the selected set, or loads a set (the default one from the table).
void DemoCameraPump::run_user_sets()
{
    // Both commands are read before either is cleared. If both are waiting, each setting is saved
    // first and then loaded.
    const bool load = sim_.reg(kUserSetLoad) != 0, save = sim_.reg(kUserSetSave) != 0;
    // Clearing comes before the copying, so a command written while that runs is kept for the next
    // round.
    sim_.set_reg(kUserSetLoad, 0);
    sim_.set_reg(kUserSetSave, 0);
    if (!load && !save)
        return;
    // Read once, so that the whole pass works on one set even if a client moves the selector
    // meanwhile.
    const std::uint32_t set = sim_.reg(kUserSetSelector);
    for (const Group& g : Groups())
        for (const Feature& f : g.features) {
            // Leaves out strings, commands and the values that the device itself measures.
            const bool setting
                = f.kind == Kind::Int || f.kind == Kind::Float || f.kind == Kind::Enum || f.kind == Kind::Bool;
            // The selectors pick what is saved; they are not part of it.
            if (!setting || f.address == kUserSetSelector || f.address == kUserSetDefault)
                continue;
            // Set 0 is Default and cannot be overwritten: a save to it is taken and changes
            // nothing.
            if (save && set != 0)
                userSets_[set][f.address] = sim_.reg(f.address);
            // The default set comes from the table. A user set that was never saved has no
            // entries, so loading it leaves the registers as they are instead of setting them to
            // zero.
            if (load && set == 0)
                sim_.set_reg(f.address, DefaultWord(f));
            else if (load && userSets_[set].count(f.address) != 0)
                sim_.set_reg(f.address, userSets_[set][f.address]);
        }
}

} // namespace GenTL::test
