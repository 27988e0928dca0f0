// A remote device's description loaded the way consumers built on GenApi load it: the number of URLs, the first
// URL taken as a C string, the description read at the address it names, the node map connected by the port's name.
#pragma once

#include <GenApi/GenApi.h>
#include <GenTL/GenTL.h>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GenTL::test {

// `Api` offers the GenTL port functions as members: the producer loaded by path, or its functions linked in.
template <typename Api> class GenApiDevice {
public:
    GenApiDevice(const Api& api, PORT_HANDLE port)
        : port_(api, port)
    {
    }

    // The node map, or why it could not be made.
    std::string Load()
    {
        const Api& api = port_.api;
        PORT_HANDLE handle = port_.handle;
        uint32_t urls = 0;
        if (const GC_ERROR r = api.GCGetNumPortURLs(handle, &urls); r != GC_ERR_SUCCESS || urls == 0) {
            return "GCGetNumPortURLs gave " + std::to_string(r) + " with " + std::to_string(urls);
        }
        const auto url = CString([&](INFO_DATATYPE* t, void* b, size_t* s) {
            return api.GCGetPortURLInfo(handle, 0, URL_INFO_URL, t, b, s);
        });
        const auto name = CString([&](INFO_DATATYPE* t, void* b, size_t* s) {
            return api.GCGetPortInfo(handle, PORT_INFO_PORTNAME, t, b, s);
        });
        if (!url || !name) {
            return "the URL or the port name is no C string";
        }
        url_ = *url;
        name_ = *name;
        // "Local:<file>;<hex address>;<hex length>"
        const size_t a = url_.find(';');
        const size_t b = a == std::string::npos ? a : url_.find(';', a + 1);
        if (url_.rfind("Local:", 0) != 0 || b == std::string::npos) {
            return "not a local URL: " + url_;
        }
        const uint64_t address = std::stoull(url_.substr(a + 1, b - a - 1), nullptr, 16);
        const size_t length = std::stoull(url_.substr(b + 1), nullptr, 16);
        std::string xml(length, '\0');
        size_t size = length;
        if (api.GCReadPort(handle, address, xml.data(), &size) != GC_ERR_SUCCESS) {
            return "the description at " + url_ + " was not read";
        }
        try {
            map_._LoadXMLFromString(xml.c_str());
            if (!map_._Connect(&port_, name_.c_str())) {
                return "no port named \"" + name_ + "\" in the description";
            }
        } catch (const GenICam::GenericException& e) {
            return e.GetDescription();
        }
        return {};
    }

    GenApi::CNodeMapRef& Map() { return map_; }
    // True when a port of that name exists in the description.
    bool Connects(const char* name) { return map_._Connect(&port_, name); }
    const std::string& URL() const { return url_; }

    // A text answer as a consumer takes it: the size from a query, then the text up to its zero, which must lie
    // inside the size; the buffer around it holds leftovers, as a consumer's stack would.
    template <typename F> static std::optional<std::string> CString(F query)
    {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        if (query(&type, nullptr, &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING || size == 0) {
            return std::nullopt;
        }
        std::vector<char> text(size + 16, '\x7f');
        if (query(&type, text.data(), &size) != GC_ERR_SUCCESS || std::memchr(text.data(), '\0', size) == nullptr) {
            return std::nullopt;
        }
        return std::string(text.data());
    }

private:
    struct Port final : GenApi::CPortImpl {
        Port(const Api& a, PORT_HANDLE h)
            : api(a)
            , handle(h)
        {
        }
        GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
        void Read(void* buffer, int64_t address, int64_t length) override
        {
            size_t size = static_cast<size_t>(length);
            if (api.GCReadPort(handle, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
                throw GenICam::GenericException("port read failed", __FILE__, __LINE__);
            }
        }
        void Write(const void* buffer, int64_t address, int64_t length) override
        {
            size_t size = static_cast<size_t>(length);
            if (api.GCWritePort(handle, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
                throw GenICam::GenericException("port write failed", __FILE__, __LINE__);
            }
        }
        const Api& api;
        PORT_HANDLE handle;
    };

    Port port_;
    GenApi::CNodeMapRef map_;
    std::string url_, name_;
};

} // namespace GenTL::test
