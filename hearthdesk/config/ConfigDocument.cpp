#include "hearthdesk/config/ConfigDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "hearthdesk/config/ConfigValues.h"
#include "hearthdesk/config/FileEncoding.h"
#include "hearthdesk/config/Log.h"
#include "platform/sys/System.h"

namespace hearthdesk {

namespace {

// A launcher's configuration is a few kilobytes and a few hundred elements.
// Far bigger files are refused: every lookup walks the document, so a file of
// millions of elements would make the window take seconds per value.
constexpr qint64 kLargestFile = 1024 * 1024;
constexpr size_t kMostElements = 10000;

// Reads the whole file; false with errno set when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* bytes) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        ok = false;
    } else if (ok && info.st_size > kLargestFile) {
        errno = EFBIG;
        ok = false;
    }
    while (ok) {
        char chunk[65536];
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        bytes->append(chunk, count);
        if (bytes->size() > kLargestFile) {
            errno = EFBIG;
            ok = false;
        }
    }
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

// The number of elements in the document, counted without recursion and
// stopping once past limit.
size_t CountElements(const pugi::xml_document& document, size_t limit) {
    size_t count = 0;
    pugi::xml_node node = document.first_child();
    while (node && count <= limit) {
        if (node.type() == pugi::node_element) {
            ++count;
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
        }
        if (node) {
            node = node.next_sibling();
        }
    }
    return count;
}

int LineAt(const QByteArray& bytes, ptrdiff_t offset) {
    const qsizetype end = qBound(qsizetype(0), qsizetype(offset), bytes.size());
    return 1 + static_cast<int>(std::count(bytes.constData(), bytes.constData() + end, '\n'));
}

// The first element, in document order, reached from parent through the
// element names from index on. Depth is bounded by the path's length.
pugi::xml_node FindFirst(const pugi::xml_node& parent, const std::vector<QByteArray>& names,
                         size_t index) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || names[index] != child.name()) {
            continue;
        }
        if (index + 1 == names.size()) {
            return child;
        }
        if (pugi::xml_node found = FindFirst(child, names, index + 1)) {
            return found;
        }
    }
    return {};
}

// All text below an element, in document order. Walks the tree without
// recursion, so deeply nested content cannot exhaust the stack.
QString ElementText(const pugi::xml_node& element) {
    QByteArray text;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            text += node.value();
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != element && !node.next_sibling()) {
            node = node.parent();
        }
        if (!node || node == element) {
            break;
        }
        node = node.next_sibling();
    }
    return QString::fromUtf8(text);
}

// The text without the white space an editor lays XML out with: spaces, tabs
// and line breaks before and after it. Inner white space is the value's own.
QString WithoutOuterWhiteSpace(const QString& text) {
    auto isXmlSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isXmlSpace(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isXmlSpace(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace

ConfigDocument::ConfigDocument() = default;
ConfigDocument::~ConfigDocument() = default;

bool ConfigDocument::IsLoaded() const {
    return m_document != nullptr;
}

bool ConfigDocument::LoadConfiguration(const QString& fileName) {
    m_document.reset();
    m_lastError.clear();
    const QString path = ResolveConfigPath(fileName);
    // Every message names the file: a bare system text does not say which.
    auto fail = [this, &path, &fileName](const QString& why) {
        m_lastError = (path.isEmpty() ? fileName : path) + QStringLiteral(": ") + why;
        qCWarning(lcHearthdeskConfig).noquote() << "cannot load configuration" << m_lastError;
        return false;
    };
    if (path.isEmpty()) {
        return fail(sys::SystemErrorText(fileName.isEmpty() ? ENOENT : ENAMETOOLONG));
    }
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes)) {
        return fail(sys::SystemErrorText(errno));
    }
    // The parser reads UTF-8 (and recognises UTF-16 and UTF-32 itself);
    // any other declared encoding is converted first.
    const bool wide = IsWideXml(bytes);
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    QString encoding = wide || utf8Mark ? QString() : DeclaredEncoding(bytes);
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0) {
        encoding.clear();
    }
    auto notInEncoding = [&](const QString& name, qsizetype offset) {
        if (offset < 0) {
            return fail(QStringLiteral("unknown encoding \"%1\"").arg(name));
        }
        return fail(QStringLiteral("%1 (line %2, encoding %3)")
                        .arg(sys::SystemErrorText(EILSEQ))
                        .arg(LineAt(bytes, offset))
                        .arg(name));
    };
    qsizetype badOffset = -1;
    if (!encoding.isEmpty() && !ConvertToUtf8(bytes, encoding, badOffset)) {
        return notInEncoding(encoding, badOffset);
    }
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
        wide ? pugi::encoding_auto : pugi::encoding_utf8);
    if (!result) {
        return fail(QStringLiteral("%1 (line %2)")
                        .arg(QString::fromUtf8(result.description()))
                        .arg(LineAt(bytes, result.offset)));
    }
    // Text in UTF-8 is checked once it parsed: a file in another encoding
    // that does not say so would otherwise show replacement characters.
    if (!wide && encoding.isEmpty()) {
        if (!ConvertToUtf8(bytes, QStringLiteral("UTF-8"), badOffset)) {
            return notInEncoding(QStringLiteral("UTF-8"), badOffset);
        }
    }
    if (CountElements(*document, kMostElements) > kMostElements) {
        return fail(QStringLiteral("more than %1 elements").arg(kMostElements));
    }
    m_document = std::move(document);
    m_path = path;
    return true;
}

bool ConfigDocument::ReadConfigValue(const QString& path, QString& value, int& maxLength) const {
    value.clear();
    if (!m_document || path.isEmpty()) {
        return false;
    }
    std::vector<QByteArray> names;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        names.push_back(name.toUtf8());
    }
    const pugi::xml_node node = FindFirst(*m_document, names, 0);
    if (!node) {
        return false;
    }
    if (node.attribute("RegistryKey")) {
        // The reference is read as written (its leading characters decide
        // whether it names a hive). The registry string is taken whole; its
        // own length is reported so that the too-long checks measure what is
        // really shown.
        const QString reference = ElementText(node);
        if (!ReadRegistryReference(reference, value)) {
            qCWarning(lcHearthdeskConfig).noquote()
                << QStringLiteral(
                       "configuration \"%1\" element \"%2\": registry reference "
                       "\"%3\" cannot be read; the value is empty")
                       .arg(m_path, path, reference.trimmed());
        }
        value = WithoutOuterWhiteSpace(value);
        maxLength = static_cast<int>(value.size());
        return true;
    }
    const QString text = WithoutOuterWhiteSpace(ElementText(node));
    if (maxLength <= text.size()) {
        qsizetype keep = qMax(0, maxLength);
        // Never leave half of a character made of two units.
        if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate() &&
            text.at(keep).isLowSurrogate()) {
            --keep;
        }
        value = text.left(keep);
    } else {
        value = text;
    }
    maxLength = static_cast<int>(text.size());
    return true;
}

}  // namespace hearthdesk
