// The kinds of host resources a reference can name, written once: X(code, test, accessor, setter, class).
#pragma once

// Expands a caller's macro X once per row, so switches, tests, accessors and setters built from
// the list stay in step. With X(code, test, accessor, setter, cls) defined as "case code: return
// #cls;", the first row becomes case 10: return "KwoCamera";. Nothing separates the rows, so X
// must bring its own semicolons or commas. All three method names are written out because they
// follow no single pattern: isTcpIP goes with toTcpIp, isPlc with toPlcCom. Codes must stay
// distinct, or such a switch stops compiling. Every row but the last ends in a backslash, so a row
// appended at the end needs one added before it.
#define KWO_RESOURCE_KINDS(X)                                                                                          \
    X(10, isCamera, toCamera, setCamera, KwoCamera)                                                                    \
    X(11, isController, toController, setController, KwoController)                                                    \
    X(12, is3DCamera, to3DCamera, set3DCamera, KwoCamera3D)                                                            \
    X(30, isTcpIP, toTcpIp, setTcpIp, KwoTcpIp)                                                                        \
    X(31, isSerial, toSerial, setSerial, KwoSerialPort)                                                                \
    X(32, isGPIO, toGPIO, setGPIO, KwoDIO)                                                                             \
    X(33, isModbus, toModbus, setModbus, KwoModbus)                                                                    \
    X(34, isHttp, toHttp, setHttp, KwoHttp)                                                                            \
    X(35, isHID, toHID, setHID, KwoUSBHID)                                                                             \
    X(36, isUdp, toUdp, setUdp, KwoUdpIp)                                                                              \
    X(50, isWindow, toWindow, setWindow, KwoImageWnd)                                                                  \
    X(70, isCalibInfo, toCalibInfo, setCalibInfo, KwoCalibInfo)                                                        \
    X(80, isPlc, toPlcCom, setPlcCom, KwoPlcCom)                                                                       \
    X(90, isDataBase, toDataBase, setDataBase, KwoDataBase)                                                            \
    X(100, isQueue, toQueue, setQueue, KwoQueue)                                                                       \
    X(110, isCameraExt, toCameraExt, setCameraExt, KwoCameraExt)                                                       \
    X(120, isTcpIPExt, toTcpIpExt, setTcpIpExt, KwoTcpIpExt)                                                           \
    X(121, isSerialExt, toSerialExt, setSerialExt, KwoSerialPortExt)                                                   \
    X(122, isGPIOExt, toGPIOExt, setGPIOExt, KwoDIOExt)                                                                \
    X(123, isModbusExt, toModbusExt, setModbusExt, KwoModbusExt)                                                       \
    X(124, isHttpExt, toHttpExt, setHttpExt, KwoHttpExt)                                                               \
    X(125, isHIDExt, toHIDExt, setHIDExt, KwoUSBHIDExt)                                                                \
    X(130, isPlcExt, toPlcComExt, setPlcComExt, KwoPlcComExt)                                                          \
    X(131, isOpcua, toOPCUA, setOPCUA, KwoOPCUA)                                                                       \
    X(132, isEIp, toEIp, setEIp, KwoEthernetIP)
