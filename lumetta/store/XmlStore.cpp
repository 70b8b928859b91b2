#include "lumetta/store/XmlStore.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <sstream>

#include "lumetta/store/AtomicFile.h"

namespace {

// Everything is kept, white space between elements included, so that a save
// writes the document back exactly as it was apart from the changed values.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;
// The settings and texts of the program take a few kilobytes; anything
// near this size is not one of our documents, and parsing it would hold
// many times its size in memory.
constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;

// The white space that lays out a document is not content: it is skipped when
// the document is walked, as if the parser had dropped it.
bool IsLayout(const pugi::xml_node& node) {
    if (node.type() != pugi::node_pcdata) {
        return false;
    }
    for (const char* c = node.value(); *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') {
            return false;
        }
    }
    return true;
}

pugi::xml_node SkipLayout(pugi::xml_node node) {
    while (node && IsLayout(node)) {
        node = node.next_sibling();
    }
    return node;
}

pugi::xml_node FirstChild(const pugi::xml_node& node) {
    return SkipLayout(node.first_child());
}
pugi::xml_node NextSibling(const pugi::xml_node& node) {
    return SkipLayout(node.next_sibling());
}

QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// The name a DOM gives a node: the tag of an element, "#text" for text.
QString NodeName(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_pcdata:
            return QStringLiteral("#text");
        case pugi::node_cdata:
            return QStringLiteral("#cdata-section");
        case pugi::node_comment:
            return QStringLiteral("#comment");
        default:
            return FromUtf8(node.name());
    }
}

void AppendText(const pugi::xml_node& node, std::string& text) {
    for (pugi::xml_node child = FirstChild(node); child; child = NextSibling(child)) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            AppendText(child, text);
        }
    }
}

// The text content of a node: all text below an element, the value of any
// other node.
QString NodeText(const pugi::xml_node& node) {
    if (node.type() != pugi::node_element) {
        return FromUtf8(node.value());
    }
    std::string text;
    AppendText(node, text);
    return QString::fromStdString(text);
}

void SetNodeText(pugi::xml_node node, const std::string& text) {
    if (node.type() != pugi::node_element) {
        node.set_value(text.c_str());
        return;
    }
    while (node.first_child()) {
        node.remove_child(node.first_child());
    }
    node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

CXmlStore::CXmlStore() = default;
CXmlStore::~CXmlStore() = default;

bool CXmlStore::Load(const QString& fileName) {
    // Nothing of an earlier document may outlive a new load: the root would
    // point into the freed document, and a failed load would otherwise leave
    // the old values readable and writable over whatever file is there now.
    root = pugi::xml_node();
    cache.clear();
    document = std::make_unique<pugi::xml_document>();
    loaded = true;
    if (fileName.isEmpty()) {
        return false;
    }
    path = fileName;
    // Saves killed half-way leave their temporary files beside the document;
    // without this they would pile up over the years.
    RemoveStaleTemporaries(QFile::encodeName(fileName).toStdString());
    // The parser sizes its buffer by seeking to the end, which gives a folder
    // or a device a nonsensical length: only plain files of a sane size are
    // documents.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kMaxDocumentBytes) {
        lastResult = static_cast<int>(pugi::status_io_error);
        return false;
    }
    const pugi::xml_parse_result result =
        document->load_file(QFile::encodeName(fileName).constData(), kParseOptions);
    lastResult = static_cast<int>(result.status);
    if (!result) {
        // Keep nothing of a half-read document.
        document->reset();
        return false;
    }
    root = document->document_element();
    return static_cast<bool>(root);
}

void CXmlStore::BuildCache() {
    const pugi::xml_node group = FirstChild(root);
    for (pugi::xml_node section = FirstChild(group); section; section = NextSibling(section)) {
        ValueMap values;
        for (pugi::xml_node value = FirstChild(section); value; value = NextSibling(value)) {
            values.emplace(NodeName(value), NodeText(value));  // the first of a name stays
        }
        cache.emplace(NodeName(section), std::move(values));
    }
}

bool CXmlStore::Reload() {
    document.reset();
    root = pugi::xml_node();
    loaded = false;
    cache.clear();
    const QString fileName = path;
    if (!Load(fileName)) {
        return false;
    }
    BuildCache();
    return true;
}

QString CXmlStore::GetValue(const QString& keyPath, const QString& valueName,
                            bool scrambled) const {
    if (cache.empty()) {
        return QString();
    }
    const qsizetype slash = keyPath.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0) {
        return QString();
    }
    QString result;
    const auto section = cache.find(keyPath.mid(slash + 1));
    if (section != cache.end()) {
        for (const auto& [name, value] : section->second) {
            if (SameName(name, valueName)) {
                result = value;
                break;
            }
        }
    }
    return scrambled ? UnscrambleText(result) : result;
}

bool CXmlStore::SetValue(const QString& keyPath, const QString& valueName, const QString& value,
                         bool scrambled) {
    if (!root) {
        // Never write over a document that could not be read.
        return true;
    }
    const QString sectionName = keyPath.mid(keyPath.lastIndexOf(QLatin1Char('\\')) + 1);
    const std::string text = (scrambled ? ScrambleText(value) : value).toStdString();

    for (pugi::xml_node group = FirstChild(root); group; group = NextSibling(group)) {
        for (pugi::xml_node section = FirstChild(group); section; section = NextSibling(section)) {
            if (!SameName(NodeName(section), sectionName)) {
                continue;
            }
            for (pugi::xml_node child = FirstChild(section); child; child = NextSibling(child)) {
                if (SameName(NodeName(child), valueName)) {
                    SetNodeText(child, text);
                    break;
                }
            }
        }
    }
    Save();
    return true;
}

bool CXmlStore::Save() {
    if (path.isEmpty()) {
        return false;
    }
    // The text is written as UTF-8; a declaration that says otherwise would lie.
    pugi::xml_node declaration = document->first_child();
    if (declaration.type() == pugi::node_declaration && declaration.attribute("encoding")) {
        declaration.attribute("encoding").set_value("UTF-8");
    }
    // The parser keeps no white space between the top-level nodes, so each of
    // them goes on a line of its own, as documents are usually laid out.
    std::ostringstream bytes;
    for (pugi::xml_node node : document->children()) {
        node.print(bytes, "", pugi::format_raw, pugi::encoding_utf8);
        bytes << '\n';
    }
    lastResult = WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes.str());
    return lastResult == 0;
}

QString CXmlStore::ScrambleText(const QString& text) {
    const int n = static_cast<int>(text.size());
    if (n == 0) {
        return QString();
    }
    // The random fields carry no information; they only vary the stored form.
    QString result = QString::asprintf("%02X%02X%02X", std::rand() % n, std::rand() % 16, n);
    for (const QChar c : text) {
        const QString hex = QString::asprintf("%02X", c.unicode() + 2 * n);
        result += hex.mid(1, 1) + hex.left(1);
    }
    result += QString::asprintf("%02X", std::rand() % 0x8000);
    result += QString::asprintf("%02X", std::rand() % 0x8000);
    return result;
}

QString CXmlStore::UnscrambleText(const QString& text) {
    if (text.size() < 6) {
        return QString();
    }
    bool ok = false;
    const int n = text.mid(4, 2).toInt(&ok, 16);
    if (!ok) {
        return QString();
    }
    QString result;
    for (int i = 0; i < n && 6 + 2 * i + 1 < text.size(); ++i) {
        const qsizetype at = 6 + 2 * i;
        const QString swapped = QString(text[at + 1]) + text[at];
        const int v = swapped.toInt(&ok, 16);
        if (!ok) {
            break;
        }
        result += QChar(static_cast<unsigned char>(v - 2 * n));
    }
    return result;
}
