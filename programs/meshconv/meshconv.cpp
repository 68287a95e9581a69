// Mesh converter.
//
//   meshconv <in.obj> -tri -c dxf          writes <in>.dxf (3DFACE entities)
//   meshconv <in.dxf> -c obj -o <out>      writes <out>.obj
//
// Any input Assimp reads is accepted; polygons are split into triangles and
// node transformations are applied, so the output holds world coordinates.
// In a DXF input the faces of polyface meshes keep their edges' visibility to
// themselves: a negative vertex number (an invisible edge) is read as the
// vertex, so that no such face is lost.
// Exit code 0 on success; messages go to stderr.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: meshconv <input> [-tri] -c obj|dxf [-o <output without extension>]\n");
    return 2;
}

std::string Number(double v)
{
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

template <class F> void ForEachTriangle(const aiScene *scene, F &&visit)
{
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace &face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            visit(mesh->mVertices[face.mIndices[0]], mesh->mVertices[face.mIndices[1]],
                  mesh->mVertices[face.mIndices[2]]);
        }
    }
}

bool WriteObj(const aiScene *scene, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out << "# meshconv\n";
    std::size_t count = 0;
    ForEachTriangle(scene, [&](const aiVector3D &a, const aiVector3D &b, const aiVector3D &c) {
        for (const aiVector3D *p : {&a, &b, &c})
            out << "v " << Number(p->x) << ' ' << Number(p->y) << ' ' << Number(p->z) << '\n';
        ++count;
    });
    for (std::size_t t = 0; t < count; ++t)
        out << "f " << 3 * t + 1 << ' ' << 3 * t + 2 << ' ' << 3 * t + 3 << '\n';
    return static_cast<bool>(out.flush());
}

bool WriteDxf(const aiScene *scene, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
    out << "0\nSECTION\n2\nENTITIES\n";
    ForEachTriangle(scene, [&](const aiVector3D &a, const aiVector3D &b, const aiVector3D &c) {
        out << "0\n3DFACE\n8\n0\n";
        const aiVector3D *p[4] = {&a, &b, &c, &c}; // the fourth corner repeats the third
        for (int k = 0; k < 4; ++k) {
            out << 10 + k << '\n' << Number(p[k]->x) << '\n';
            out << 20 + k << '\n' << Number(p[k]->y) << '\n';
            out << 30 + k << '\n' << Number(p[k]->z) << '\n';
        }
    });
    out << "0\nENDSEC\n0\nEOF\n";
    return static_cast<bool>(out.flush());
}

// The DXF text with the vertex numbers of polyface faces made positive. A
// face record is a VERTEX entity; its codes 71 to 74 are the numbers of its
// corners, negative where the edge from that corner is invisible. Other
// entities and a binary DXF are left as they are.
std::string PolyfaceEdgesVisible(std::string text)
{
    if (text.rfind("AutoCAD Binary DXF", 0) == 0)
        return text;
    auto trimmed = [](std::string_view v) {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
            v.remove_suffix(1);
        return v;
    };
    bool inVertex = false;
    int code = -1;
    bool codeLine = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(pos, end - pos));
        if (codeLine) {
            code = -1;
            std::from_chars(line.data(), line.data() + line.size(), code);
        } else if (code == 0) {
            inVertex = line == "VERTEX";
        } else if (inVertex && code >= 71 && code <= 74 && !line.empty() && line.front() == '-') {
            // A blank in place of the sign keeps every offset of the text.
            text[std::size_t(line.data() - text.data())] = ' ';
        }
        codeLine = !codeLine;
        pos = end + 1;
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    std::string input, format, output;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "-tri")
            continue; // output is always triangles
        if (arg == "-c" && k + 1 < argc)
            format = argv[++k];
        else if (arg == "-o" && k + 1 < argc)
            output = argv[++k];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (input.empty())
            input = arg;
        else
            return Usage();
    }
    if (input.empty() || (format != "obj" && format != "dxf"))
        return Usage();
    std::filesystem::path target = output.empty() ? std::filesystem::path(input) : std::filesystem::path(output);
    target.replace_extension("." + format);

    std::string ext = std::filesystem::path(input).extension().string();
    for (char &ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Assimp::Importer importer;
    const unsigned steps = aiProcess_Triangulate | aiProcess_SortByPType;
    const aiScene *scene = nullptr;
    std::string dxfText;
    if (ext == ".dxf") {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "meshconv: cannot read %s: the file cannot be opened\n", input.c_str());
            return 1;
        }
        dxfText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        dxfText = PolyfaceEdgesVisible(std::move(dxfText));
        scene = importer.ReadFileFromMemory(dxfText.data(), dxfText.size(), steps, "dxf");
    } else {
        scene = importer.ReadFile(input, steps);
    }
    if (!scene || !scene->mRootNode) {
        std::fprintf(stderr, "meshconv: cannot read %s: %s\n", input.c_str(), importer.GetErrorString());
        return 1;
    }
    // Drawings are Z-up: drop the Y-up turn the DXF reader puts on the root,
    // so that the output keeps the drawing's own coordinates.
    if (ext == ".dxf")
        scene->mRootNode->mTransformation = aiMatrix4x4();
    scene = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
    if (!scene) {
        std::fprintf(stderr, "meshconv: cannot read %s: %s\n", input.c_str(), importer.GetErrorString());
        return 1;
    }
    const std::string tmp = target.string() + ".part";
    const bool ok = format == "obj" ? WriteObj(scene, tmp) : WriteDxf(scene, tmp);
    std::error_code ec;
    if (!ok || (std::filesystem::rename(tmp, target, ec), ec)) {
        std::filesystem::remove(tmp, ec);
        std::fprintf(stderr, "meshconv: cannot write %s\n", target.string().c_str());
        return 1;
    }
    return 0;
}
