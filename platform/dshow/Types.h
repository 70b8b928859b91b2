#pragma once
// Result codes, identifiers and format records of the capture graphs, with the
// numbers and names the engine's logic is written against.

#include <QString>
#include <cstdint>

#include "platform/dshow/Dib.h"
#include "platform/sys/WinTypes.h"

namespace dshow {

using win::DWORD;
using win::HRESULT;
using win::LONG;
using win::WORD;
using REFERENCE_TIME = win::LONGLONG;  // 100-ns units
using OAHWND = void*;
using OABool = LONG;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT VFW_S_NOPREVIEWPIN = 0x0004027E;
constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<HRESULT>(0x80040224u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_DUPLICATE_NAME = static_cast<HRESULT>(0x8004022Fu);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
constexpr HRESULT VFW_E_NO_INTERFACE = static_cast<HRESULT>(0x80040215u);
// A file that cannot be created or written.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
// The device behind a moniker or filter is no longer present.
constexpr HRESULT VFW_E_NO_CAPTURE_HARDWARE = static_cast<HRESULT>(0x80040258u);
// A file that stopped taking data: no room left on its disk, or another
// write error.
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr OABool OATRUE = -1;
constexpr OABool OAFALSE = 0;

constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;

// Largest reference time: "never" for stream control.
constexpr REFERENCE_TIME MAXLONGLONG = 0x7FFFFFFFFFFFFFFFLL;

// Class-enumerator flag: plug-and-play devices only.
constexpr unsigned CDEF_DEVMON_PNP_DEVICE = 0x40;

// Graph event codes delivered through the notify window.
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_DEVICE_LOST = 0x1F;

enum class DeviceCategory { VideoInput, AudioInput };
enum class PinDirection { Input, Output };

// Pin categories of a capture source.
enum class PinCategory { Any, Capture, Preview };

enum class MajorType { None, Any, Video, Audio, Interleaved, Stream };
enum class SubType { None, RGB24, RGB32, YUY2, I420, MJPG, PCM, Avi, Asf };
enum class FormatType { None, VideoInfo, WaveFormatEx };

// Pictures in the graphs are device-independent bitmaps: formats carry their
// header, and grabbed rows are padded the same way.
using dib::BITMAPINFOHEADER;
using dib::DibStride;

struct VIDEOINFOHEADER {
    REFERENCE_TIME AvgTimePerFrame = 0;
    BITMAPINFOHEADER bmiHeader;
};

struct WAVEFORMATEX {
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    WORD wBitsPerSample = 0;
};

// A media type owns its format block by value, so "freeing" one is a no-op;
// FreeMediaType stays for the call sites that mirror the original logic.
struct AM_MEDIA_TYPE {
    MajorType majortype = MajorType::None;
    SubType subtype = SubType::None;
    FormatType formattype = FormatType::None;
    VIDEOINFOHEADER video;  // valid when formattype is VideoInfo
    WAVEFORMATEX audio;     // valid when formattype is WaveFormatEx
};

inline void FreeMediaType(AM_MEDIA_TYPE&) {}

}  // namespace dshow
