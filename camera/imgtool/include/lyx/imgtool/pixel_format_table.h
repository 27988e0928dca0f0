// The one table of pixel formats: code, sample layout, colour role, bit depth and who knows the format.
#pragma once

// X(name, code, layout, colour, depth, users)
//   layout: how samples are stored (Layout enum), colour: what they mean (Colour enum),
//   depth: bits of one sample, users: bitmask of Users (who sizes or converts the format).
// The raw size of every row is (pixels x bits-per-pixel) >> 3, bits-per-pixel being the code's second byte.
#define LYX_PIXEL_FORMATS(X)                                                                                           \
    X(Mono8, 0x01080001, Byte, Mono, 8, CamSize | Viewer)                                                              \
    X(Mono8s, 0x01080002, Byte, Mono, 8, CamSize | Viewer)                                                             \
    X(Mono10, 0x01100003, Cont16, Mono, 10, CamSize | Viewer)                                                          \
    X(Mono12, 0x01100005, Cont16, Mono, 12, CamSize | Viewer)                                                          \
    X(Mono14, 0x01100025, Cont16, Mono, 14, CamSize | Viewer)                                                          \
    X(Mono16, 0x01100007, Cont16, Mono, 16, CamSize | Viewer)                                                          \
    X(Mono10Packed, 0x010C0004, GigE, Mono, 10, CamSize | Viewer)                                                      \
    X(Mono12Packed, 0x010C0006, GigE, Mono, 12, CamSize | Viewer)                                                      \
    X(Mono10p, 0x010A0046, LsbP, Mono, 10, CamSize | Viewer)                                                           \
    X(Mono12p, 0x010C0047, LsbP, Mono, 12, CamSize | Viewer)                                                           \
    X(Mono14p, 0x010E0104, LsbP, Mono, 14, CamSize | Viewer)                                                           \
    X(BayerGR4p, 0x0104010D, Nib4, BayerGR, 4, CamSize | Viewer)                                                       \
    X(BayerRG4p, 0x0104010E, Nib4, BayerRG, 4, CamSize | Viewer)                                                       \
    X(BayerGB4p, 0x0104010F, Nib4, BayerGB, 4, CamSize | Viewer)                                                       \
    X(BayerBG4p, 0x01040110, Nib4, BayerBG, 4, CamSize | Viewer)                                                       \
    X(BayerGR8, 0x01080008, Byte, BayerGR, 8, CamSize | Viewer)                                                        \
    X(BayerRG8, 0x01080009, Byte, BayerRG, 8, CamSize | Viewer)                                                        \
    X(BayerGB8, 0x0108000A, Byte, BayerGB, 8, CamSize | Viewer)                                                        \
    X(BayerBG8, 0x0108000B, Byte, BayerBG, 8, CamSize | Viewer)                                                        \
    X(BayerGR10, 0x0110000C, Cont16, BayerGR, 10, CamSize | Viewer)                                                    \
    X(BayerRG10, 0x0110000D, Cont16, BayerRG, 10, CamSize | Viewer)                                                    \
    X(BayerGB10, 0x0110000E, Cont16, BayerGB, 10, CamSize | Viewer)                                                    \
    X(BayerBG10, 0x0110000F, Cont16, BayerBG, 10, CamSize | Viewer)                                                    \
    X(BayerGR12, 0x01100010, Cont16, BayerGR, 12, CamSize | Viewer)                                                    \
    X(BayerRG12, 0x01100011, Cont16, BayerRG, 12, CamSize | Viewer)                                                    \
    X(BayerGB12, 0x01100012, Cont16, BayerGB, 12, CamSize | Viewer)                                                    \
    X(BayerBG12, 0x01100013, Cont16, BayerBG, 12, CamSize | Viewer)                                                    \
    X(BayerGR14, 0x01100109, Cont16, BayerGR, 14, CamSize | Viewer)                                                    \
    X(BayerRG14, 0x0110010A, Cont16, BayerRG, 14, CamSize | Viewer)                                                    \
    X(BayerGB14, 0x0110010B, Cont16, BayerGB, 14, CamSize | Viewer)                                                    \
    X(BayerBG14, 0x0110010C, Cont16, BayerBG, 14, CamSize | Viewer)                                                    \
    X(BayerGR16, 0x0110002E, Cont16, BayerGR, 16, CamSize | Viewer)                                                    \
    X(BayerRG16, 0x0110002F, Cont16, BayerRG, 16, CamSize | Viewer)                                                    \
    X(BayerGB16, 0x01100030, Cont16, BayerGB, 16, CamSize | Viewer)                                                    \
    X(BayerBG16, 0x01100031, Cont16, BayerBG, 16, CamSize | Viewer)                                                    \
    X(BayerGR10Packed, 0x010C0026, GigE, BayerGR, 10, CamSize | Viewer)                                                \
    X(BayerRG10Packed, 0x010C0027, GigE, BayerRG, 10, CamSize | Viewer)                                                \
    X(BayerGB10Packed, 0x010C0028, GigE, BayerGB, 10, CamSize | Viewer)                                                \
    X(BayerBG10Packed, 0x010C0029, GigE, BayerBG, 10, CamSize | Viewer)                                                \
    X(BayerGR12Packed, 0x010C002A, GigE, BayerGR, 12, CamSize | Viewer)                                                \
    X(BayerRG12Packed, 0x010C002B, GigE, BayerRG, 12, CamSize | Viewer)                                                \
    X(BayerGB12Packed, 0x010C002C, GigE, BayerGB, 12, CamSize | Viewer)                                                \
    X(BayerBG12Packed, 0x010C002D, GigE, BayerBG, 12, CamSize | Viewer)                                                \
    X(BayerGR10p, 0x010A0056, LsbP, BayerGR, 10, CamSize | Viewer)                                                     \
    X(BayerRG10p, 0x010A0058, LsbP, BayerRG, 10, CamSize | Viewer)                                                     \
    X(BayerGB10p, 0x010A0054, LsbP, BayerGB, 10, CamSize | Viewer)                                                     \
    X(BayerBG10p, 0x010A0052, LsbP, BayerBG, 10, CamSize | Viewer)                                                     \
    X(BayerGR12p, 0x010C0057, LsbP, BayerGR, 12, CamSize | Viewer)                                                     \
    X(BayerRG12p, 0x010C0059, LsbP, BayerRG, 12, CamSize | Viewer)                                                     \
    X(BayerGB12p, 0x010C0055, LsbP, BayerGB, 12, CamSize | Viewer)                                                     \
    X(BayerBG12p, 0x010C0053, LsbP, BayerBG, 12, CamSize | Viewer)                                                     \
    X(BayerGR14p, 0x010E0105, LsbP, BayerGR, 14, CamSize | Viewer)                                                     \
    X(BayerRG14p, 0x010E0106, LsbP, BayerRG, 14, CamSize | Viewer)                                                     \
    X(BayerGB14p, 0x010E0107, LsbP, BayerGB, 14, CamSize | Viewer)                                                     \
    X(BayerBG14p, 0x010E0108, LsbP, BayerBG, 14, CamSize | Viewer)                                                     \
    X(RGB8, 0x02180014, Byte, Rgb, 8, CamSize | Viewer)                                                                \
    X(BGR8, 0x02180015, Byte, Bgr, 8, CamSize | Viewer)                                                                \
    X(RGB10, 0x02300018, Cont16, Rgb, 10, Viewer)                                                                      \
    X(BGR10, 0x02300019, Cont16, Bgr, 10, 0)                                                                           \
    X(RGB12, 0x0230001A, Cont16, Rgb, 12, Viewer)                                                                      \
    X(BGR12, 0x0230001B, Cont16, Bgr, 12, 0)                                                                           \
    X(RGB14, 0x0230005E, Cont16, Rgb, 14, 0)                                                                           \
    X(BGR14, 0x0230004A, Cont16, Bgr, 14, 0)                                                                           \
    X(RGB16, 0x02300033, Cont16, Rgb, 16, 0)                                                                           \
    X(BGR16, 0x0230004B, Cont16, Bgr, 16, 0)                                                                           \
    X(RGB10p, 0x021E005C, LsbP, Rgb, 10, Viewer)                                                                       \
    X(BGR10p, 0x021E0048, LsbP, Bgr, 10, 0)                                                                            \
    X(RGB12p, 0x0224005D, LsbP, Rgb, 12, 0)                                                                            \
    X(BGR12p, 0x02240049, LsbP, Bgr, 12, 0)                                                                            \
    X(RGB565p, 0x02100035, Rgb565, Rgb, 16, CamSize | Viewer)                                                          \
    X(BGR565p, 0x02100036, Rgb565, Bgr, 16, CamSize | Viewer)                                                          \
    X(YUV8_UYV, 0x02180020, Uyv444, Yuv, 8, CamSize | Viewer)                                                          \
    X(YUV422_8, 0x02100032, Yuyv422, Yuv, 8, CamSize | Viewer)                                                         \
    X(YUV422_8_UYVY, 0x0210001F, Uyvy422, Yuv, 8, CamSize | Viewer)                                                    \
    X(YUV411_8_UYYVYY, 0x020C001E, Uyyvyy411, Yuv, 8, CamSize | Viewer)                                                \
    X(YCbCr8_CbYCr, 0x0218003A, Uyv444, YCbCr, 8, 0)                                                                   \
    X(YCbCr422_8, 0x0210003B, Yuyv422, YCbCr, 8, CamSize | Viewer)                                                     \
    X(YCbCr422_8_CbYCrY, 0x02100043, Uyvy422, YCbCr, 8, 0)                                                             \
    X(YCbCr411_8_CbYYCrYY, 0x020C003C, Uyyvyy411, YCbCr, 8, 0)                                                         \
    X(YCbCr601_8_CbYCr, 0x0218003D, Uyv444, YCbCr601, 8, 0)                                                            \
    X(YCbCr601_422_8, 0x0210003E, Yuyv422, YCbCr601, 8, 0)                                                             \
    X(YCbCr601_422_8_CbYCrY, 0x02100044, Uyvy422, YCbCr601, 8, 0)                                                      \
    X(YCbCr601_411_8_CbYYCrYY, 0x020C003F, Uyyvyy411, YCbCr601, 8, 0)                                                  \
    X(YCbCr709_8_CbYCr, 0x02180040, Uyv444, YCbCr709, 8, CamSize | Viewer)                                             \
    X(YCbCr709_422_8, 0x02100041, Yuyv422, YCbCr709, 8, CamSize | Viewer)                                              \
    X(YCbCr709_422_8_CbYCrY, 0x02100045, Uyvy422, YCbCr709, 8, 0)                                                      \
    X(YCbCr709_411_8_CbYYCrYY, 0x020C0042, Uyyvyy411, YCbCr709, 8, 0)                                                  \
    X(YCbCr2020_8_CbYCr, 0x021800F4, Uyv444, YCbCr2020, 8, 0)                                                          \
    X(YCbCr2020_422_8, 0x021000FA, Yuyv422, YCbCr2020, 8, 0)                                                           \
    X(YCbCr2020_422_8_CbYCrY, 0x021000FB, Uyvy422, YCbCr2020, 8, 0)                                                    \
    X(YCbCr2020_411_8_CbYYCrYY, 0x020C00F9, Uyyvyy411, YCbCr2020, 8, 0)
