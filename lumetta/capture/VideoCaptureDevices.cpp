// Device discovery and selection of the capture engine.

#include "lumetta/capture/CaptureLog.h"
#include "lumetta/capture/VideoCapture.h"
#include "platform/dshow/widgets/PropertyFrame.h"
#include "platform/ui/Dialogs.h"

using namespace dshow;

namespace {

// The maker's cameras report the generic name; their hardware ids tell them apart.
struct ModelName {
    const char* fragment;
    const char* displayName;
};
// Entries are tried in order and the first fragment found in the device path wins. The match is
// case-sensitive, and it is applied only to cameras reporting the generic name.
constexpr ModelName kModelTable[] = {
    {"vid_5c1f&pid_a100", "Orla Webcam A100"},
    {"vid_5c1f&pid_a200", "Orla Webcam HD A200"},
};

// Compared case-insensitively with each reported friendly name.
const QString kGenericCameraName = QStringLiteral("USB video device");

// Leading decimal digits after optional blanks and sign; 0 when there are none.
int LeadingInteger(const QString& text) {
    int position = 0;
    while (position < text.size() && text[position].isSpace()) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() &&
        (text[position] == QLatin1Char('-') || text[position] == QLatin1Char('+'))) {
        negative = text[position] == QLatin1Char('-');
        ++position;
    }
    long long value = 0;
    // Digits are read only while the value is below 1000000000, so the long long cannot overflow.
    // For example, " -12x" gives -12 and "abc" gives 0.
    while (position < text.size() && text[position] >= QLatin1Char('0') &&
           text[position] <= QLatin1Char('9') && value < 1000000000) {
        value = value * 10 + (text[position].unicode() - '0');
        ++position;
    }
    return static_cast<int>(negative ? -value : value);
}

// Calls visit(moniker, friendly name) for every microphone whose name can be
// read, in enumeration order, until visit returns false. False only when the
// device enumerator cannot be created.
template <class Visit>
bool VisitAudioDevices(Visit visit) {
    std::shared_ptr<ICreateDevEnum> deviceEnum;
    if (FAILED(CreateSystemDeviceEnum(deviceEnum))) {
        return false;
    }
    std::shared_ptr<IEnumMoniker> classEnum;
    // Any result other than S_OK, such as an empty category, yields no visits but still counts as
    // success.
    if (deviceEnum->CreateClassEnumerator(DeviceCategory::AudioInput, classEnum, 0) != S_OK) {
        return true;
    }
    MonikerRef moniker;
    while (classEnum->Next(moniker) == S_OK) {
        std::shared_ptr<IPropertyBag> bag;
        QString name;
        // A device whose storage or friendly name cannot be read is skipped, and the next one is
        // visited.
        if (SUCCEEDED(moniker->BindToStorage(bag)) &&
            SUCCEEDED(bag->Read(QStringLiteral("FriendlyName"), name)) && !visit(moniker, name)) {
            break;
        }
    }
    return true;
}

}  // namespace

VideoCapture::VideoCapture() {
    EnsureGStreamer();
}

VideoCapture::~VideoCapture() {
    ClosePlayback();
    ReleaseInterfaces();  // stopping finishes a recording's file
}

// Only the last entry containing the name (a case-sensitive substring match) counts. For devices
// "Cam" and "Cam (2)", the name "Cam" gives "3"; if the last match has no '(', the result is "1".
QString VideoCapture::MakeUniqueDeviceName(const QStringList& devices, const QString& name) {
    const QString* last = nullptr;
    for (const QString& entry : devices) {
        if (entry.contains(name)) {
            last = &entry;
        }
    }
    if (last == nullptr) {
        return {};
    }
    const qsizetype open = last->indexOf(QLatin1Char('('));
    if (open < 0) {
        return QStringLiteral("1");
    }
    const qsizetype close = last->indexOf(QLatin1Char(')'));
    // A missing ')', or one found before the '(', leaves an empty text, which reads as 0 and so
    // gives "1".
    const QString between = close > open ? last->mid(open + 1, close - open - 1) : QString();
    return QString::number(LeadingInteger(between) + 1);
}

bool VideoCapture::GetVideoCaptureDevices(QStringList& devices) {
    CAPTURE_LOG("GetVideoCaptureDevices", "GetVideoCaptureDevices entered");
    m_devices.clear();
    m_deviceNames.clear();
    devices.clear();

    std::shared_ptr<ICreateDevEnum> deviceEnum;
    if (FAILED(CreateSystemDeviceEnum(deviceEnum))) {
        CAPTURE_LOG("GetVideoCaptureDevices", "couldnt CoCreateInstance");
        return false;
    }
    std::shared_ptr<IEnumMoniker> classEnum;
    if (deviceEnum->CreateClassEnumerator(DeviceCategory::VideoInput, classEnum,
                                          CDEF_DEVMON_PNP_DEVICE) == S_OK) {
        MonikerRef moniker;
        while (classEnum->Next(moniker) == S_OK) {
            std::shared_ptr<IPropertyBag> bag;
            if (FAILED(moniker->BindToStorage(bag))) {
                continue;
            }
            QString path;
            QString name;
            // The result is not checked, so the path may stay empty and then match no model
            // fragment.
            bag->Read(QStringLiteral("DevicePath"), path);
            const bool nameRead = SUCCEEDED(bag->Read(QStringLiteral("FriendlyName"), name));
            if (name.compare(kGenericCameraName, Qt::CaseInsensitive) == 0) {
                bag->Read(QStringLiteral("DevicePath"), path);
                for (const ModelName& model : kModelTable) {
                    if (path.contains(QLatin1String(model.fragment), Qt::CaseSensitive)) {
                        name = QLatin1String(model.displayName);
                        break;
                    }
                }
            }
            QStringList sizes;
            // A camera is listed only if its name was read and its first pin offers a VideoInfo
            // size. As a side effect, GetVideoResolutions leaves m_pVideoMoniker set to this
            // moniker.
            if (nameRead && GetVideoResolutions(sizes, name, moniker)) {
                const QString suffix = MakeUniqueDeviceName(devices, name);
                if (!suffix.isEmpty()) {
                    // A name that the suffix rule would repeat (brackets in
                    // the name itself) counts on, so no device hides another.
                    QString unique = name + QStringLiteral(" (") + suffix + QStringLiteral(")");
                    // For example, with "A (1)" and "A (1) (2)" already listed, a third "A (1)"
                    // gets suffix 2 from its first brackets; that name is taken, so the loop
                    // settles on "A (1) (3)".
                    for (int n = suffix.toInt() + 1; devices.contains(unique); ++n) {
                        unique = name + QStringLiteral(" (%1)").arg(n);
                    }
                    name = unique;
                }
                devices.append(name);
                m_deviceNames.append(name);
                // The maps are keyed by the final unique name, so each listed name finds its own
                // moniker and path.
                m_devices[name] = moniker;
                m_devicePaths[name] = path;
            }
        }
    }
    CAPTURE_LOG("GetVideoCaptureDevices", "GetVideoCaptureDevices closed");
    return true;
}

bool VideoCapture::GetVideoResolutions(QStringList& sizes, const QString& name,
                                       const MonikerRef& moniker) {
    sizes.clear();
    FilterRef filter;
    if (FAILED(BindVideoDevice(filter, moniker, name))) {
        return false;
    }
    const std::vector<PinRef>& pins = filter->EnumPins();
    if (pins.empty()) {
        return false;
    }
    // Only the first pin's media types are read, and only VideoInfo formats count.
    for (const AM_MEDIA_TYPE& type : pins.front()->EnumMediaTypes()) {
        if (type.formattype != FormatType::VideoInfo) {
            continue;
        }
        // For example, "640 X 480".
        const QString size = QStringLiteral("%1 X %2")
                                 .arg(type.video.bmiHeader.biWidth)
                                 .arg(type.video.bmiHeader.biHeight);
        // Drivers list their sizes once per pixel format; the first size
        // coming round again means the list has been seen.
        if (!sizes.isEmpty() && size.compare(sizes.first(), Qt::CaseInsensitive) == 0) {
            break;
        }
        sizes.append(size);
    }
    return !sizes.isEmpty();
}

HRESULT VideoCapture::BindVideoDevice(FilterRef& filter, const MonikerRef& moniker,
                                      const QString& name) {
    // The stored moniker is cleared first, so a name lookup that fails leaves no camera selected.
    filter.reset();
    m_pVideoMoniker.reset();
    if (moniker) {
        m_pVideoMoniker = moniker;
    } else {
        // An empty name falls back to the current device's name.
        const auto it = m_devices.find(name.isEmpty() ? m_strDeviceName : name);
        if (it == m_devices.end()) {
            return E_FAIL;
        }
        m_pVideoMoniker = it->second;
    }
    const HRESULT hr = m_pVideoMoniker->BindToObject(filter);
    if (FAILED(hr) || !filter) {
        filter.reset();
        // A success code that brings no filter is turned into E_FAIL, so callers can rely on
        // FAILED alone.
        return FAILED(hr) ? hr : E_FAIL;
    }
    return hr;
}

bool VideoCapture::FindAudioCaptureDevice() {
    m_pAudioMoniker.reset();
    // The result is true whenever the enumerator exists, even if no name matched. In that case
    // m_pAudioMoniker stays empty, and ConnectToSelectedAudioCaptureDevice then returns E_FAIL.
    return VisitAudioDevices([this](const MonikerRef& moniker, const QString& name) {
        // Names are compared without regard to case; the first match is kept, and returning false
        // ends the enumeration.
        if (name.compare(m_strAudioDeviceName, Qt::CaseInsensitive) == 0) {
            m_pAudioMoniker = moniker;
            return false;
        }
        return true;
    });
}

HRESULT VideoCapture::ConnectToSelectedAudioCaptureDevice() {
    if (!m_pAudioMoniker) {
        return E_FAIL;
    }
    std::shared_ptr<IPropertyBag> bag;
    QString name;
    if (SUCCEEDED(m_pAudioMoniker->BindToStorage(bag))) {
        bag->Read(QStringLiteral("FriendlyName"), name);
    }
    FilterRef filter;
    HRESULT hr = m_pAudioMoniker->BindToObject(filter);
    // Failure is judged by whether a filter came back, not by hr alone.
    if (!filter) {
        ui::MessageBox(nullptr, QStringLiteral("Failed to connect to the audio capture device ! "),
                       QStringLiteral("Error"), ui::MB_OK);
        CAPTURE_LOG("ConnectToSelectedAudioCaptureDevice",
                    "Couldn't bind moniker to filter object!");
        return FAILED(hr) ? hr : E_FAIL;
    }
    m_pAudioSource = filter;
    return hr;
}

bool VideoCapture::InitializeAudioDevice() {
    if (!FindAudioCaptureDevice() || FAILED(ConnectToSelectedAudioCaptureDevice())) {
        CAPTURE_LOG("InitializeAudioDevice", "Failed to connect to the device !");
        return false;
    }
    // The source is kept only once it is in an existing graph; otherwise it is released and
    // m_bAudioInGraph is left as it was.
    if (m_pGraph &&
        SUCCEEDED(m_pGraph->AddFilter(m_pAudioSource, QStringLiteral("Audio Capture")))) {
        m_bAudioInGraph = true;
        return true;
    }
    CAPTURE_LOG("InitializeAudioDevice", "Couldn't add the capture filter to the graph!");
    m_pAudioSource.reset();
    return false;
}

bool VideoCapture::GetAudioCaptureDevices(QStringList& devices) {
    devices.clear();
    // Every readable name is listed in enumeration order, repeats included.
    return VisitAudioDevices([&devices](const MonikerRef&, const QString& name) {
        devices.append(name);
        return true;
    });
}

bool VideoCapture::ShowDevicePropertyPages() {
    FilterRef filter;
    // With no camera bound, nothing is shown, but the result is still true.
    if (FAILED(BindVideoDevice(filter, {}, QString()))) {
        return true;
    }
    if (m_pGraph) {
        m_pGraph->AddFilter(filter, QStringLiteral("Video Resolution"));
    }
    if (GetPropertyPages(filter)) {
        OleCreatePropertyFrame(nullptr, 40, 40, QString(), filter);
    }
    // The sheet's filter is a second source for the same camera: left in the
    // graph it would open the camera again on the next run.
    if (m_pGraph && filter->Graph() == m_pGraph.get()) {
        // The filter is removed only if it actually joined this graph; the AddFilter call above
        // may have failed or been skipped.
        m_pGraph->RemoveFilter(filter);
    }
    return true;
}
