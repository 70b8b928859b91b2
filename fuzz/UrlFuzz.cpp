// URL analysis and percent-encoding on any text: the parts of an analysed
// URL put together give the URL again, and encoded text decodes to itself.

#include <QByteArray>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "lumetta/net/HttpClient.h"
#include "lumetta/net/HttpClientException.h"

namespace {

void CheckParts(const QString& url) {
    Kesto::CHttpUrlAnalyzer parts;
    if (!parts.Analyze(url)) {
        FUZZ_CHECK(!url.contains(QStringLiteral("://")));
        return;
    }
    const QString port = parts.HasPort() ? QStringLiteral(":") + parts.Port() : QString();
    FUZZ_CHECK(parts.Scheme() + QStringLiteral("://") + parts.Host() + port + parts.Path() +
                   parts.Query() + parts.Fragment() ==
               url);
    FUZZ_CHECK(parts.AfterHost() == port + parts.Path() + parts.Query() + parts.Fragment());
    FUZZ_CHECK(parts.Query().isEmpty() || parts.Query().startsWith(u'?'));
    FUZZ_CHECK(parts.Fragment().isEmpty() || parts.Fragment().startsWith(u'#'));
}

void CheckEncoding(const QString& text) {
    const bool whole = QString::fromUtf8(text.toUtf8()) == text;
    std::string encoded;
    try {
        encoded = Kesto::CHttpEncoderW::UrlEncodeA(text, true, 0);
    } catch (const Kesto::httpclientexceptionW&) {
        FUZZ_CHECK(!whole);  // only half a character has no UTF-8 form
        return;
    }
    for (size_t i = 0; i < encoded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(encoded[i]);
        FUZZ_CHECK(std::isalnum(c) || c == '+' || c == '%');
        if (c == '%') {
            FUZZ_CHECK(i + 2 < encoded.size() &&
                       std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(encoded[i + 2])));
        }
    }
    // Text that is whole in UTF-8 comes back unchanged ("+" stands for a space).
    if (whole) {
        QByteArray form = QByteArray::fromStdString(encoded);
        form.replace('+', ' ');
        FUZZ_CHECK(QString::fromUtf8(QByteArray::fromPercentEncoding(form)) == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckParts(text);
    CheckEncoding(text);
    // The same bytes as UTF-16 units, lone surrogates and all.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);  // the input need not be aligned for them
    CheckParts(QString::fromStdU16String(units));
    CheckEncoding(QString::fromStdU16String(units));
    return 0;
}
