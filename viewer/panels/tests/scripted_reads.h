// Scripted cameras behind the panels' camera reads: opened ids, information items and feature values.
#pragma once

#include "facade_reads.h"

#include <QString>
#include <map>
#include <string>
#include <vector>

struct ScriptedCamera {
    std::map<int, std::string> info;
    std::map<std::string, std::string> features;
};

class ScriptedReads final : public panels::CameraReads {
public:
    std::vector<std::string> openedIds() override
    {
        std::vector<std::string> ids;
        for (const auto& [id, camera] : cameras)
            if (camera.info.count(4) != 0 && camera.info.at(4) == "1")
                ids.push_back(id);
        return ids;
    }
    std::string info(const std::string& camId, int item) override
    {
        const auto camera = cameras.find(camId);
        if (camera == cameras.end())
            return "";
        const auto value = camera->second.info.find(item);
        return value != camera->second.info.end() ? value->second : "";
    }
    int nodeValue(const std::string& camId, const std::string& name, std::string& value) override
    {
        const auto camera = cameras.find(camId);
        if (camera == cameras.end() || camera->second.features.count(name) == 0)
            return -1;
        value = camera->second.features.at(name);
        return 0;
    }

    // An opened, online camera with a statistics item set and a few features.
    static ScriptedCamera Opened()
    {
        return { { { 3, "1" }, { 4, "1" }, { 11, "1200" }, { 12, "29.970" }, { 13, "8.000" }, { 17, "0" },
                     { 22, "25.126" }, { 41, "640*480" } },
            { { "Gain", "1.5" }, { "ExposureTime", "1000.0" }, { "Gamma", "1" }, { "BlackLevel", "4" },
                { "Width", "640" }, { "Height", "480" }, { "DeviceTemperature", "41.3" } } };
    }

    std::map<std::string, ScriptedCamera> cameras;
};

struct AddStep {
    const char* name;
    QString tip;
};

// Feature adds against an Opened() camera; the panels word the duplicate and the limit differently.
inline std::vector<AddStep> AddSteps(const QString& exists, const QString& tooMany)
{
    return { { "Missing", "Node not exist!" }, { "Gain", "" }, { "Gain", exists }, { "ExposureTime", "" },
        { "Gamma", "" }, { "BlackLevel", "" }, { "Width", "" }, { "Height", tooMany } };
}
