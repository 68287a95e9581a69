// triangle FILE.poly
//
// Triangulates a planar straight-line graph: every segment becomes an edge of
// the result (split where segments cross, with a vertex added at the
// crossing), and only the inside is kept: the triangles enclosed an odd number
// of times by segments, less those reached from a hole point. The results are
// written beside the input, named after it with the next iteration number
// ("a.poly" -> "a.1.node", "a.1.ele", "a.1.poly"; "a.1.poly" -> "a.2.*").
//
// Input: "n 2 a b" then n vertex lines "i x y [attributes] [marker]", then
// "m b" and m segment lines "i p q [marker]", then "h" and h hole lines
// "i x y". Numbering starts at the first vertex's number (0 or 1) and the
// output uses the same base. '#' starts a comment.
//
// Exit code 0 on success; 1 with a message on standard error otherwise.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
struct FaceInfo
{
    int nesting = -1;
    bool hole = false;
    bool inside() const { return nesting % 2 == 1 && !hole; }
};
struct VertexInfo
{
    long id = 0; // 1-based output number; 0 while unnumbered
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT0 = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_intersections_tag>;
using CDT = CGAL::Constrained_triangulation_plus_2<CDT0>;
using Point = K::Point_2;

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The next line with fields, split at blanks; comments removed.
std::vector<std::string> nextRecord(std::istream &in)
{
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> out;
        for (std::string f; fields >> f;)
            out.push_back(f);
        if (!out.empty())
            return out;
    }
    throw Failure("unexpected end of file");
}

long toInt(const std::string &s)
{
    std::size_t used = 0;
    long v = 0;
    try {
        v = std::stol(s, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != s.size())
        throw Failure("not an integer: " + s);
    return v;
}

double toDouble(const std::string &s)
{
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    if (!(in >> v) || !in.eof())
        throw Failure("not a number: " + s);
    return v;
}

// Nesting levels by flooding from the outside across constrained edges.
void markDomains(CDT &cdt, const std::vector<Point> &holes)
{
    std::deque<std::pair<CDT::Face_handle, int>> border;
    border.emplace_back(cdt.infinite_face(), 0);
    while (!border.empty()) {
        auto [start, level] = border.front();
        border.pop_front();
        if (start->info().nesting != -1)
            continue;
        std::deque<CDT::Face_handle> queue{start};
        start->info().nesting = level;
        while (!queue.empty()) {
            CDT::Face_handle f = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(CDT::Edge(f, i))) {
                    border.emplace_back(n, level + 1);
                } else {
                    n->info().nesting = level;
                    queue.push_back(n);
                }
            }
        }
    }
    for (const Point &p : holes) {
        CDT::Face_handle start = cdt.locate(p);
        if (cdt.is_infinite(start) || start->info().hole)
            continue;
        std::deque<CDT::Face_handle> queue{start};
        start->info().hole = true;
        while (!queue.empty()) {
            CDT::Face_handle f = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = f->neighbor(i);
                if (cdt.is_infinite(n) || n->info().hole || cdt.is_constrained(CDT::Edge(f, i)))
                    continue;
                n->info().hole = true;
                queue.push_back(n);
            }
        }
    }
}

std::string outputBase(const std::string &input)
{
    std::string stem = input.substr(0, input.size() - 5); // without ".poly"
    long iteration = 0;
    const auto dot = stem.rfind('.');
    const auto slash = stem.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < stem.size()
        && stem.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
        iteration = std::stol(stem.substr(dot + 1));
        stem.erase(dot);
    }
    return stem + "." + std::to_string(iteration + 1);
}

void writeNumber(std::ostream &out, double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    out << text;
}

int run(const std::string &input)
{
    if (input.size() < 6 || input.compare(input.size() - 5, 5, ".poly") != 0)
        throw Failure("the input must be a .poly file");
    std::ifstream in(input);
    if (!in)
        throw Failure("cannot open " + input);

    auto header = nextRecord(in);
    const long nv = toInt(header.at(0));
    if (nv <= 0)
        throw Failure("a .poly file without vertices is not supported here");
    if (header.size() > 1 && toInt(header[1]) != 2)
        throw Failure("only two dimensions are supported");
    // The count is the file's word: room is made as the vertices are read.
    std::vector<Point> points;
    points.reserve(std::size_t(std::min(nv, 1L << 16)));
    long base = 0;
    for (long i = 0; i < nv; ++i) {
        auto f = nextRecord(in);
        if (f.size() < 3)
            throw Failure("vertex line with fewer than three fields");
        if (i == 0)
            base = toInt(f[0]);
        if (base != 0 && base != 1)
            throw Failure("vertex numbers must start at 0 or 1");
        points.emplace_back(toDouble(f[1]), toDouble(f[2]));
    }
    auto segHeader = nextRecord(in);
    const long ns = toInt(segHeader.at(0));
    std::vector<std::pair<long, long>> segments;
    for (long i = 0; i < ns; ++i) {
        auto f = nextRecord(in);
        if (f.size() < 3)
            throw Failure("segment line with fewer than three fields");
        const long a = toInt(f[1]) - base;
        const long b = toInt(f[2]) - base;
        if (a < 0 || a >= nv || b < 0 || b >= nv)
            throw Failure("segment end outside the vertex list");
        segments.emplace_back(a, b);
    }
    std::vector<Point> holes;
    try {
        auto holeHeader = nextRecord(in);
        const long nh = toInt(holeHeader.at(0));
        for (long i = 0; i < nh; ++i) {
            auto f = nextRecord(in);
            if (f.size() < 3)
                throw Failure("hole line with fewer than three fields");
            holes.emplace_back(toDouble(f[1]), toDouble(f[2]));
        }
    } catch (const Failure &e) {
        if (std::string(e.what()) != "unexpected end of file")
            throw;
    }

    CDT cdt;
    std::vector<CDT::Vertex_handle> handles;
    handles.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        CDT::Vertex_handle v = cdt.insert(points[i]);
        if (v->info().id == 0) // a repeated point keeps the number of its first
            v->info().id = long(i) + 1;
        handles.push_back(v);
    }
    for (auto [a, b] : segments)
        if (handles[std::size_t(a)] != handles[std::size_t(b)])
            cdt.insert_constraint(handles[std::size_t(a)], handles[std::size_t(b)]);
    // Points on one line (or fewer than three) have no faces: nothing is
    // inside, and only the segments are written.
    if (cdt.dimension() == 2)
        markDomains(cdt, holes);

    // Input vertices keep their numbers; crossings are numbered after them.
    std::vector<const Point *> extra;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info().id == 0) {
            v->info().id = nv + long(extra.size()) + 1;
            extra.push_back(&v->point());
        }
    const std::string out = outputBase(input);
    {
        std::ofstream node(out + ".node");
        node << nv + long(extra.size()) << " 2 0 0\n";
        for (long i = 0; i < nv; ++i) {
            node << i + base << ' ';
            writeNumber(node, CGAL::to_double(points[std::size_t(i)].x()));
            node << ' ';
            writeNumber(node, CGAL::to_double(points[std::size_t(i)].y()));
            node << '\n';
        }
        for (std::size_t i = 0; i < extra.size(); ++i) {
            node << nv + long(i) + base << ' ';
            writeNumber(node, CGAL::to_double(extra[i]->x()));
            node << ' ';
            writeNumber(node, CGAL::to_double(extra[i]->y()));
            node << '\n';
        }
        node << "# triangle " << input << '\n';
        if (!node)
            throw Failure("cannot write " + out + ".node");
    }
    {
        std::vector<std::array<long, 3>> elements;
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
            if (f->info().inside())
                elements.push_back(
                    {f->vertex(0)->info().id - 1, f->vertex(1)->info().id - 1, f->vertex(2)->info().id - 1});
        std::ofstream ele(out + ".ele");
        ele << elements.size() << " 3 0\n";
        for (std::size_t i = 0; i < elements.size(); ++i)
            ele << long(i) + base << ' ' << elements[i][0] + base << ' ' << elements[i][1] + base << ' '
                << elements[i][2] + base << '\n';
        ele << "# triangle " << input << '\n';
        if (!ele)
            throw Failure("cannot write " + out + ".ele");
    }
    {
        std::vector<std::pair<long, long>> edges;
        for (auto e = cdt.constrained_edges_begin(); e != cdt.constrained_edges_end(); ++e) {
            const CDT::Face_handle f = e->first;
            const int i = e->second;
            edges.emplace_back(f->vertex(CDT::cw(i))->info().id - 1, f->vertex(CDT::ccw(i))->info().id - 1);
        }
        std::ofstream poly(out + ".poly");
        poly << "0 2 0 0\n" << edges.size() << " 0\n";
        for (std::size_t i = 0; i < edges.size(); ++i)
            poly << long(i) + base << ' ' << edges[i].first + base << ' ' << edges[i].second + base << '\n';
        poly << holes.size() << '\n';
        for (std::size_t i = 0; i < holes.size(); ++i) {
            poly << long(i) + base << ' ';
            writeNumber(poly, CGAL::to_double(holes[i].x()));
            poly << ' ';
            writeNumber(poly, CGAL::to_double(holes[i].y()));
            poly << '\n';
        }
        if (!poly)
            throw Failure("cannot write " + out + ".poly");
    }
    std::cout << "triangulated " << input << ": " << nv + long(extra.size()) << " vertices\n";
    return 0;
}

} // namespace

// The program's work on one input: its exit code, a message on standard error
// for a failure.
int TriangulatePolyFile(const std::string &AInput);
int TriangulatePolyFile(const std::string &AInput)
{
    try {
        return run(AInput);
    } catch (const std::exception &e) {
        std::cerr << "triangle: " << e.what() << '\n';
        return 1;
    }
}

#ifndef KV_TRIANGLE_NO_MAIN
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: triangle FILE.poly\n";
        return 1;
    }
    return TriangulatePolyFile(argv[1]);
}
#endif
