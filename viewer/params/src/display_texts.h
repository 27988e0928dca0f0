// Display texts of enumeration entries and of the 2D show types, and the lookups over them.
#pragma once

#include <QMap>
#include <QString>

namespace paramwnd {

// Entry name in the camera, text shown on the pages.
#define PARAMWND_ENTRY_TEXTS(X)                                                                                        \
    X("ContinuousTrigger", "连续触发")                                                                                 \
    X("ExternalTrigger", "外部触发")                                                                                   \
    X("Continuous", "时间间隔")                                                                                        \
    X("Encoder", "编码器")                                                                                             \
    X("Off", "Off")                                                                                                    \
    X("PositionUp", "跟踪前移")                                                                                        \
    X("PositionDown", "跟踪后移")                                                                                      \
    X("DirectionUp", "忽略前移")                                                                                       \
    X("DirectionDown", "忽略后移")                                                                                     \
    X("Motion", "双向")                                                                                                \
    X("OneCycleOnePulse", "2相1递增")                                                                                  \
    X("OneCycleTwoPulse", "2相2递增")                                                                                  \
    X("OneCycleFourPulse", "2相4递增")                                                                                 \
    X("Default", "默认")                                                                                               \
    X("UserSet1", "备份1")                                                                                             \
    X("UserSet2", "备份2")                                                                                             \
    X("UserSet3", "备份3")                                                                                             \
    X("UserSet4", "备份4")                                                                                             \
    X("LinearSensing", "高精度")                                                                                       \
    X("HDRLevel1", "高动态1")                                                                                          \
    X("HDRLevel2", "高动态2")                                                                                          \
    X("HDRLevel3", "高动态3")                                                                                          \
    X("Long Frame", "长帧")                                                                                            \
    X("Short Frame", "短帧")                                                                                           \
    X("AcqTrigger", "仅采集")                                                                                          \
    X("AlwaysOn", "常亮")                                                                                              \
    X("Auto", "自动")                                                                                                  \
    X("Manual", "手动")                                                                                                \
    X("Maximum", "标准")                                                                                               \
    X("Near", "近端")                                                                                                  \
    X("Far", "远端")                                                                                                   \
    X("Normal", "普通")                                                                                                \
    X("Fast", "快速")                                                                                                  \
    X("Full", "全速")

// Show-type text of a 2D output, show mode sent to the viewer logic.
#define PARAMWND_SHOW_TYPES(X)                                                                                         \
    X("2D Left", 1)                                                                                                    \
    X("2D Right", 2)                                                                                                   \
    X("Left Streak", 3)                                                                                                \
    X("Right Streak", 4)                                                                                               \
    X("2.5D Left Shot", 5)                                                                                             \
    X("2.5D Right Shot", 6)                                                                                            \
    X("2.5D Left Reflex", 7)                                                                                           \
    X("2.5D Right Reflex", 8)

// Shown text to entry name; a text not in the table gives an empty text.
extern const QMap<QString, QString> zhTransEnMap;
// Show-type text to show mode; 0 for a text not in the table.
extern const QMap<QString, int> imgShowTypeMap;

// The entry name to write for a shown text: the table's name, or the text itself when it is a name already.
QString entryNameForText(const QString& shown);

} // namespace paramwnd
