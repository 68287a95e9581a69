/*
 * Parses pfs text into a tree of nodes and serves lookups on it through C-style entry points.
 * builtinLoadFile hands the root out as a void handle; callers then go from target to section to
 * keyword to parameter and read the value with a getter. Numbers in these lookups count from 1,
 * and a failed step gives nullptr, which the next step accepts, so a missing item ends as 0, 0.0
 * or an empty string. The root owns the whole tree, so node handles and string pointers hold only
 * until the file is closed. TPFSdllWrapper binds the functions to its pointers and forwards to
 * them.
 */
#include "qmPFSdllWrapper.h"

#include <QByteArray>
#include <QFile>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The tree of a pfs file: targets are the sections at the top level.
struct PfsNode
{
    // Handles travel as void pointers, so the kind is what lets an entry point turn down a node of
    // the wrong sort, such as a keyword passed to a getter.
    enum class Kind { Root, Section, Keyword, Param };
    Kind kind = Kind::Root;
    QByteArray name;
    QByteArray text; // parameter value without quotes
    // Owns the nodes below; the two maps hold plain pointers into this list. For a keyword these
    // are its parameters in the order written.
    std::vector<std::unique_ptr<PfsNode>> children;
    // Sections and keywords by kind and name, in file order; built at the
    // first lookup so that numbered lookups stay cheap on long files.
    std::unordered_map<QByteArray, std::vector<PfsNode *>> sectionsByName, keywordsByName;
    bool indexed = false;

    PfsNode() = default;
    PfsNode(const PfsNode &) = delete;
    PfsNode &operator=(const PfsNode &) = delete;
    // Sections may nest as deep as the file says: taken apart without recursion.
    ~PfsNode()
    {
        // The children move into a flat list, and each node hands over its own before it dies. Its
        // destructor then finds nothing to do, so the call depth stays constant however deep the
        // nesting is.
        std::vector<std::unique_ptr<PfsNode>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<PfsNode> node = std::move(pending.back());
            pending.pop_back();
            for (auto &child : node->children)
                pending.push_back(std::move(child));
            node->children.clear();
        }
    }
};

// Splits the value part of a keyword line at commas outside quotes.
std::vector<QByteArray> splitParams(const QByteArray &AValue)
{
    // Quotes stay in the text while splitting and come off afterwards: 'a,b', 3 gives the two
    // values a,b and 3. An empty value still yields one empty parameter, and a trailing comma adds
    // one.
    std::vector<QByteArray> parts;
    QByteArray current;
    char quote = 0;
    for (char c : AValue) {
        // Inside quotes only the same character closes, so the other two quote characters are
        // plain text there.
        if (quote) {
            current += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '|') {
            quote = c;
            current += c;
        } else if (c == ',') {
            parts.push_back(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current.trimmed());
    for (QByteArray &p : parts) {
        // The size test keeps a lone quote character from counting as both opening and closing.
        // Trimming came first, so blanks inside the quotes survive.
        if (p.size() >= 2 && (p.front() == '\'' || p.front() == '"' || p.front() == '|') && p.back() == p.front())
            p = p.mid(1, p.size() - 2);
    }
    return parts;
}

// Removes a "//" comment that does not lie inside quotes.
QByteArray stripComment(const QByteArray &ALine)
{
    char quote = 0;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const char c = ALine[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '|') {
            quote = c;
        } else if (c == '/' && i + 1 < ALine.size() && ALine[i + 1] == '/') {
            return ALine.left(i);
        }
    }
    return ALine;
}

std::unique_ptr<PfsNode> parsePfs(QFile &AFile)
{
    auto root = std::make_unique<PfsNode>();
    // The innermost open section is at the back; new nodes are attached there. The raw pointers
    // stay valid because the nodes live on the heap and only their owning pointers move when a
    // child list grows.
    std::vector<PfsNode *> stack{root.get()};
    while (!AFile.atEnd()) {
        const QByteArray line = stripComment(AFile.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            auto section = std::make_unique<PfsNode>();
            section->kind = PfsNode::Kind::Section;
            // For [WELLNO_1] the bracket is at index 9, so 8 characters from index 1 are taken.
            // Without a closing bracket the name runs to the end of the line.
            section->name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            PfsNode *raw = section.get();
            stack.back()->children.push_back(std::move(section));
            stack.push_back(raw);
        } else if (line.compare("EndSect", Qt::CaseInsensitive) == 0) {
            // The root is never popped, so a surplus EndSect is ignored and the stack always has a
            // back.
            if (stack.size() > 1)
                stack.pop_back();
        } else {
            // The first equals sign splits the line; later ones belong to the value. Lines without
            // one, or with nothing before it, are skipped.
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            auto keyword = std::make_unique<PfsNode>();
            keyword->kind = PfsNode::Kind::Keyword;
            keyword->name = line.left(eq).trimmed();
            for (QByteArray &value : splitParams(line.mid(eq + 1))) {
                auto param = std::make_unique<PfsNode>();
                param->kind = PfsNode::Kind::Param;
                param->text = std::move(value);
                keyword->children.push_back(std::move(param));
            }
            stack.back()->children.push_back(std::move(keyword));
        }
    }
    return root;
}

// Finds the ANum-th child of one kind and name, counting only children that match both. Names
// compare byte for byte, so wellno_1 does not find WELLNO_1.
PfsNode *childByNameNum(void *ANode, PfsNode::Kind AKind, const char *AName, int ANum)
{
    auto *node = static_cast<PfsNode *>(ANode);
    if (!node || !AName || ANum < 1)
        return nullptr;
    // The index is built once and not refreshed, which works because parsing has finished by then.
    // A lookup can therefore write to the node, so threads sharing a tree must take turns.
    if (!node->indexed) {
        for (const auto &child : node->children) {
            if (child->kind == PfsNode::Kind::Section)
                node->sectionsByName[child->name].push_back(child.get());
            else if (child->kind == PfsNode::Kind::Keyword)
                node->keywordsByName[child->name].push_back(child.get());
        }
        node->indexed = true;
    }
    const auto &index = AKind == PfsNode::Kind::Section ? node->sectionsByName : node->keywordsByName;
    // Wraps the caller's characters without copying; the key is used only for this search.
    const auto found = index.find(QByteArray::fromRawData(AName, qstrlen(AName)));
    if (found == index.end() || std::size_t(ANum) > found->second.size())
        return nullptr;
    return found->second[std::size_t(ANum - 1)];
}

extern "C" {

// Ownership of the tree passes to the caller, who gives it back through builtinClose. The file
// itself is closed on return, since the nodes hold their own text.
void *builtinLoadFile(const char *FiNa, int /*Quiet*/)
{
    if (!FiNa)
        return nullptr;
    QFile file(QFile::decodeName(FiNa));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return parsePfs(file).release();
}

void builtinClose(void **Hand)
{
    if (!Hand)
        return;
    // The cast is needed for the destructor to run. Only the root may come here, as every other
    // node is owned by its parent; clearing the handle makes a second close do nothing.
    delete static_cast<PfsNode *>(*Hand);
    *Hand = nullptr;
}

// Accepts only the root, while builtinSectionByNameNum searches the direct children of whichever
// node it is given.
void *builtinTargetByNameNum(void *Hand, const char *TargName, int TargNo1)
{
    auto *root = static_cast<PfsNode *>(Hand);
    if (!root || root->kind != PfsNode::Kind::Root)
        return nullptr;
    return childByNameNum(Hand, PfsNode::Kind::Section, TargName, TargNo1);
}

void *builtinSectionByNameNum(void *Node, const char *SectName, int SectNo1)
{
    return childByNameNum(Node, PfsNode::Kind::Section, SectName, SectNo1);
}

void *builtinKeywordByNameNum(void *Node, const char *KeywName, int KeywNo1)
{
    return childByNameNum(Node, PfsNode::Kind::Keyword, KeywName, KeywNo1);
}

void *builtinParamByNum(void *Node, int ParamNo1)
{
    auto *node = static_cast<PfsNode *>(Node);
    if (!node || node->kind != PfsNode::Kind::Keyword || ParamNo1 < 1 || size_t(ParamNo1) > node->children.size())
        return nullptr;
    return node->children[size_t(ParamNo1 - 1)].get();
}

int builtinGetInt(void *Node)
{
    auto *node = static_cast<PfsNode *>(Node);
    if (!node || node->kind != PfsNode::Kind::Param)
        return 0;
    bool ok = false;
    const int i = node->text.toInt(&ok);
    if (ok)
        return i;
    const double d = node->text.toDouble(&ok);
    if (ok && d > -2147483648.0 && d < 2147483648.0)
        return int(d < 0 ? d - 0.5 : d + 0.5);
    if (node->text.compare("true", Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

// The pointer refers to the node's own buffer: copy the text if it must outlast the file.
const char *builtinGetString(void *Node)
{
    auto *node = static_cast<PfsNode *>(Node);
    if (!node || node->kind != PfsNode::Kind::Param)
        return "";
    return node->text.constData();
}

// Text that is no number gives 0.0, which the caller cannot tell from a written zero.
float builtinGetFloat(void *Node)
{
    auto *node = static_cast<PfsNode *>(Node);
    if (!node || node->kind != PfsNode::Kind::Param)
        return 0.0f;
    bool ok = false;
    const float f = node->text.toFloat(&ok);
    return ok ? f : 0.0f;
}

} // extern "C"

} // namespace

TPFSdllWrapper::TPFSdllWrapper()
{
    SetDllName(QStringLiteral("pfs2004.dll"));
    SetErrorMsgLine1(QStringLiteral("Error loading pfs2004.dll"));
    SetErrorMsgLine2(
        QStringLiteral("Cannot access pfs formattet files from Danish Hydraulic Institute (DHI) without this file"));
    LoadDll();
}

// Called from the constructor, where virtual calls resolve to this class, so the override in a
// further derived class would not run then.
void TPFSdllWrapper::LoadDll()
{
    SetBuiltIn();
    LoadFunctions();
}

void TPFSdllWrapper::LoadFunctions()
{
    FpfsLoadFile = builtinLoadFile;
    FpfsClose = builtinClose;
    FpfsTargetByNameNum = builtinTargetByNameNum;
    FpfsSectionByNameNum = builtinSectionByNameNum;
    FpfsKeywordByNameNum = builtinKeywordByNameNum;
    FpfsGetInt = builtinGetInt;
    FpfsParamByNum = builtinParamByNum;
    FpfsGetString = builtinGetString;
    FpfsGetFloat = builtinGetFloat;
}

// This and the forwarders below return a neutral value while their pointer is unset. The built-in
// loader ignores Quiet.
void *TPFSdllWrapper::pfsLoadFile(const char *FiNa, bool Quiet)
{
    return FpfsLoadFile ? FpfsLoadFile(FiNa, Quiet ? 1 : 0) : nullptr;
}

void TPFSdllWrapper::pfsClose(void **Hand)
{
    if (FpfsClose)
        FpfsClose(Hand);
}

void *TPFSdllWrapper::pfsTargetByNameNum(void *Hand, const char *TargName, int TargNo1)
{
    return FpfsTargetByNameNum ? FpfsTargetByNameNum(Hand, TargName, TargNo1) : nullptr;
}

void *TPFSdllWrapper::pfsSectionByNameNum(void *Node, const char *SectName, int SectNo1)
{
    return FpfsSectionByNameNum ? FpfsSectionByNameNum(Node, SectName, SectNo1) : nullptr;
}

void *TPFSdllWrapper::pfsKeywordByNameNum(void *Node, const char *KeywName, int KeywNo1)
{
    return FpfsKeywordByNameNum ? FpfsKeywordByNameNum(Node, KeywName, KeywNo1) : nullptr;
}

int TPFSdllWrapper::pfsGetInt(void *Node)
{
    return FpfsGetInt ? FpfsGetInt(Node) : 0;
}

void *TPFSdllWrapper::pfsParamByNum(void *Node, int ParamNo1)
{
    return FpfsParamByNum ? FpfsParamByNum(Node, ParamNo1) : nullptr;
}

const char *TPFSdllWrapper::pfsGetString(void *Node)
{
    return FpfsGetString ? FpfsGetString(Node) : "";
}

float TPFSdllWrapper::pfsGetFloat(void *Node)
{
    return FpfsGetFloat ? FpfsGetFloat(Node) : 0.0f;
}
