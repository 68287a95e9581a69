/*
 * Holds a table in memory, column by column, with a cursor, an edit buffer, one optional integer
 * index and a change log. Rows are only appended: a deleted record loses its live flag and stays
 * stored, and the first logged edit of a base row saves a copy of its old values as a shadow row.
 * Values are written to the edit buffer and reach the columns in Post, which also keeps the key
 * map and the sort order in step. Row numbers hold until compactAndBase drops dead rows and starts
 * a new base. Files store all rows, so the change log survives saving.
 */
#include "dataset/kvClientDataSet.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

// ======================================================================== hash map

namespace kv {

namespace {
// Spreads the key over all 64 bits. The map keeps just the low bits as the slot, so without
// mixing, keys that differ only in high bits would share one probe run.
inline std::uint64_t mixKey(std::int64_t key)
{
    std::uint64_t x = static_cast<std::uint64_t>(key);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}
} // namespace

void TIntHashMap::clear()
{
    m_keys.clear();
    m_values.clear();
    m_used.clear();
    m_size = 0;
    m_mask = 0;
}

// Makes room for n entries with at most half of the slots used, and does not shrink. The capacity
// stays a power of two because m_mask relies on it: for n = 20 it goes 16, 32, 64, the first value
// not below 40.
void TIntHashMap::reserve(std::size_t n)
{
    std::size_t cap = 16;
    while (cap < n * 2)
        cap *= 2;
    if (cap <= m_keys.size())
        return;
    std::vector<std::int64_t> keys;
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> used;
    keys.swap(m_keys);
    values.swap(m_values);
    used.swap(m_used);
    m_keys.assign(cap, 0);
    m_values.assign(cap, 0);
    m_used.assign(cap, 0);
    m_mask = cap - 1;
    m_size = 0;
    // The home slot of a key depends on the mask, so entries are inserted anew rather than copied
    // over. The new table has at least twice the old slots, so insert does not grow it again here.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (used[i])
            insert(keys[i], values[i]);
}

// Linear probing: returns the slot that holds the key, or the free slot where it belongs. The loop
// ends because at least half of the slots are free, but the table must have slots at all, which is
// why find and erase test m_size first.
std::size_t TIntHashMap::slotOf(std::int64_t key) const
{
    std::size_t i = static_cast<std::size_t>(mixKey(key)) & m_mask;
    while (m_used[i] && m_keys[i] != key)
        i = (i + 1) & m_mask;
    return i;
}

std::uint32_t TIntHashMap::find(std::int64_t key) const
{
    if (m_size == 0)
        return npos;
    const std::size_t i = slotOf(key);
    return m_used[i] ? m_values[i] : npos;
}

// Passing the slot count as the number of entries doubles the table: 16 slots ask for room for 16
// entries and get 32.
void TIntHashMap::grow()
{
    reserve(m_keys.empty() ? 8 : m_keys.size());
}

// An existing key gets the new value. Growth comes before the search, since it moves the slots: 16
// slots take eight entries, and the ninth insert finds 18 > 16 and doubles the table.
void TIntHashMap::insert(std::int64_t key, std::uint32_t value)
{
    if ((m_size + 1) * 2 > m_keys.size())
        grow();
    const std::size_t i = slotOf(key);
    if (!m_used[i]) {
        m_used[i] = 1;
        m_keys[i] = key;
        ++m_size;
    }
    m_values[i] = value;
}

// Leaves no marker for the removed entry. A plain hole would cut the probe run and hide the
// entries behind it from slotOf, so the run is closed up again.
bool TIntHashMap::erase(std::int64_t key)
{
    if (m_size == 0)
        return false;
    std::size_t i = slotOf(key);
    if (!m_used[i])
        return false;
    m_used[i] = 0;
    --m_size;
    // Backward shift: move later members of the probe run into the hole.
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & m_mask;
        if (!m_used[j])
            break;
        // Example: with the hole at 6, an entry at 7 whose home is 5 moves to 6, since its search
        // starts at 5 and would stop at the hole. An entry at 7 whose home is 7 stays, because a
        // search for it does not pass slot 6.
        const std::size_t home = static_cast<std::size_t>(mixKey(m_keys[j])) & m_mask;
        // Can the entry at j move to i? Only when its home is not cyclically in (i, j].
        const bool inRange = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
        if (inRange)
            continue;
        m_keys[i] = m_keys[j];
        m_values[i] = m_values[j];
        m_used[i] = 1;
        m_used[j] = 0;
        // The moved entry leaves a new hole, which the rest of the run is checked against.
        i = j;
    }
    return true;
}

} // namespace kv

// ======================================================================== storage

namespace {

// Selects the array in which a column keeps its values. Integers and booleans share kInt, and an
// index needs that kind.
enum Kind : std::uint8_t { kInt, kFloat, kText, kOther };

// A row below Base without flags is a logged deletion. A row from Base on without flags was added
// and deleted again, and counts as no change.
enum RowFlag : std::uint8_t {
    rfLive = 1,   // a record of the table
    rfShadow = 2, // old values of a logged edit
    rfPurged = 4, // deleted while the change log was off: not restored by CancelUpdates
};

Kind kindOf(TFieldType t)
{
    if (kv::fieldtypes::Integers.contains(t) || t == TFieldType::ftBoolean)
        return kInt;
    if (kv::fieldtypes::Floats.contains(t))
        return kFloat;
    if (kv::fieldtypes::Texts.contains(t))
        return kText;
    return kOther;
}

// Exactly eight characters without a closing zero: they are written and compared as raw bytes.
const char kMagic[8] = {'K', 'V', 'C', 'D', 'S', 'T', 'B', 'L'};
const char kEndMagic[8] = {'K', 'V', 'C', 'D', 'S', 'E', 'N', 'D'};
// Must change with the order or width of anything SaveToFile writes, since LoadFromFile accepts
// just this number.
constexpr quint32 kFileVersion = 1;

[[noreturn]] void raise(const QString &text)
{
    throw EDatabaseError(text);
}

} // namespace

// One field of the record being edited. The member that matches the kind of the field is used, and
// it counts only while Null is false: setting a field to null may leave the old value behind it.
struct TClientDataSet::EditValue
{
    bool Null = true;
    qint64 I = 0;
    double F = 0.0;
    QString S;
    QVariant V;
};

// The rows of the table as parallel columns. The null marks, the array of the column's kind and
// Flags have the same length, so a row must be added to or removed from all of them together.
struct TClientDataSet::Storage
{
    struct Column
    {
        Kind K = kOther;
        std::vector<qint64> I;
        std::vector<double> F;
        std::vector<QString> S;
        std::vector<QVariant> V;
        std::vector<std::uint8_t> Null;

        // Rows gained this way are null; truncate uses it to cut rows off.
        void resize(std::size_t n)
        {
            Null.resize(n, 1);
            switch (K) {
            case kInt: I.resize(n, 0); break;
            case kFloat: F.resize(n, 0.0); break;
            case kText: S.resize(n); break;
            case kOther: V.resize(n); break;
            }
        }
        void reserve(std::size_t n)
        {
            Null.reserve(n);
            switch (K) {
            case kInt: I.reserve(n); break;
            case kFloat: F.reserve(n); break;
            case kText: S.reserve(n); break;
            case kOther: V.reserve(n); break;
            }
        }
        // A null field stores a neutral value, so nothing left over in the edit buffer gets into
        // the table.
        void push(const EditValue &e)
        {
            Null.push_back(e.Null ? 1 : 0);
            switch (K) {
            case kInt: I.push_back(e.Null ? 0 : e.I); break;
            case kFloat: F.push_back(e.Null ? 0.0 : e.F); break;
            case kText: S.push_back(e.Null ? QString() : e.S); break;
            case kOther: V.push_back(e.Null ? QVariant() : e.V); break;
            }
        }
        void set(std::size_t r, const EditValue &e)
        {
            Null[r] = e.Null ? 1 : 0;
            switch (K) {
            case kInt: I[r] = e.Null ? 0 : e.I; break;
            case kFloat: F[r] = e.Null ? 0.0 : e.F; break;
            case kText: S[r] = e.Null ? QString() : e.S; break;
            case kOther: V[r] = e.Null ? QVariant() : e.V; break;
            }
        }
        void get(std::size_t r, EditValue &e) const
        {
            e.Null = Null[r] != 0;
            switch (K) {
            case kInt: e.I = I[r]; break;
            case kFloat: e.F = F[r]; break;
            case kText: e.S = S[r]; break;
            case kOther: e.V = V[r]; break;
            }
        }
        void copy(std::size_t dst, std::size_t src)
        {
            Null[dst] = Null[src];
            switch (K) {
            case kInt: I[dst] = I[src]; break;
            case kFloat: F[dst] = F[src]; break;
            case kText: S[dst] = S[src]; break;
            case kOther: V[dst] = V[src]; break;
            }
        }
        // Pushing an element of the same vector is valid even when the vector has to move its
        // storage.
        void append(std::size_t src)
        {
            Null.push_back(Null[src]);
            switch (K) {
            case kInt: I.push_back(I[src]); break;
            case kFloat: F.push_back(F[src]); break;
            case kText: S.push_back(S[src]); break;
            case kOther: V.push_back(V[src]); break;
            }
        }
    };

    std::vector<Column> Cols;
    std::vector<std::uint8_t> Flags;
    std::size_t Base = 0; // rows [0, Base) form the state the change log goes back to
    // Number of rows with rfLive. It is kept by hand, so code that sets or clears the flag must
    // adjust it.
    std::size_t Live = 0;
    kv::TIntHashMap Shadow; // row -> row holding its old values

    std::size_t rows() const { return Flags.size(); }

    void init(const TFieldDefs &defs)
    {
        Cols.clear();
        Cols.resize(defs.size());
        for (std::size_t f = 0; f < defs.size(); ++f)
            Cols[f].K = kindOf(defs[f].DataType);
        Flags.clear();
        Base = Live = 0;
        Shadow.clear();
    }
    // The copy goes to the end, so existing row numbers stay valid. Live is not touched: Post
    // calls this for shadow rows, which are not records.
    std::uint32_t appendCopy(std::uint32_t src, std::uint8_t flags)
    {
        for (Column &c : Cols)
            c.append(src);
        Flags.push_back(flags);
        return static_cast<std::uint32_t>(Flags.size() - 1);
    }
    void truncate(std::size_t n)
    {
        for (Column &c : Cols)
            c.resize(n);
        Flags.resize(n);
    }
};

// ======================================================================== TClientDataSet

TClientDataSet::TClientDataSet() : m_store(std::make_unique<Storage>()) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::checkActive() const
{
    if (!m_active)
        raise(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TClientDataSet::checkBrowseForStructure() const
{
    if (m_active)
        raise(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// Names are compared without regard to case. The definitions are replaced after the last check, so
// a duplicate leaves the old ones in place.
void TClientDataSet::SetFieldDefs(const TFieldDefs &defs)
{
    checkBrowseForStructure();
    // One look-up a name (a table of thousands of fields is defined at once).
    QSet<QString> seen;
    seen.reserve(qsizetype(defs.size()));
    for (const TFieldDef &d : defs) {
        const QString folded = d.Name.toCaseFolded();
        if (seen.contains(folded))
            raise(QStringLiteral("Duplicate field name '%1'").arg(d.Name));
        seen.insert(folded);
    }
    m_defs = defs;
}

void TClientDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required)
{
    checkBrowseForStructure();
    // Only the new name is compared: the others were checked when they came.
    for (const TFieldDef &d : m_defs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            raise(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_defs.push_back({name, type, size, required});
}

void TClientDataSet::ClearFieldDefs()
{
    checkBrowseForStructure();
    m_defs.clear();
}

void TClientDataSet::CopyFieldDefs(const TDataSet &source)
{
    SetFieldDefs(source.FieldDefs());
}

// Opens the table empty with the current field definitions. Index definitions and the chosen index
// name are kept from before.
void TClientDataSet::CreateDataSet()
{
    checkBrowseForStructure();
    if (m_defs.empty())
        raise(QStringLiteral("Missing data provider or data packet"));
    m_store->init(m_defs);
    // The edit buffer is indexed by field number and must match the definitions.
    m_edit.assign(m_defs.size(), EditValue());
    m_active = true;
    m_state = TDataSetState::dsBrowse;
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
    m_curPosValid = false;
    m_keyMap.clear();
    m_order.clear();
    m_orderDirty = true;
    // Re-bind the active index to the new structure.
    if (!m_indexName.isEmpty()) {
        // The name is copied because the member is cleared before the call. SetIndexName needs
        // m_active to be set by now: on a closed table it would just note the name and not bind
        // the field.
        const QString name = m_indexName;
        m_indexName.clear();
        m_keyField = -1;
        SetIndexName(name);
    }
}

// Drops the rows, the change log and an unposted edit. Field definitions, index definitions and
// the index name remain, so CreateDataSet can open the same structure again.
void TClientDataSet::Close()
{
    m_active = false;
    m_state = TDataSetState::dsInactive;
    m_store->init(m_defs);
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
    m_keyMap.clear();
    m_order.clear();
    m_orderDirty = true;
    m_keyField = -1;
}

// Takes the live flag off the records but leaves their rows stored. With the change log on, base
// rows thereby become logged deletions that CancelUpdates brings back; with it off, they are
// marked purged and stay deleted.
void TClientDataSet::EmptyDataSet()
{
    checkActive();
    Cancel();
    Storage &s = *m_store;
    for (std::size_t r = 0; r < s.rows(); ++r) {
        if (!(s.Flags[r] & rfLive))
            continue;
        s.Flags[r] &= static_cast<std::uint8_t>(~rfLive);
        if (!m_logChanges && r < s.Base)
            s.Flags[r] |= rfPurged;
    }
    s.Live = 0;
    m_keyMap.clear();
    m_order.clear();
    // An empty order is already right for a table without records.
    m_orderDirty = false;
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
    m_curPosValid = false;
}

// ------------------------------------------------------------------ navigation

qint64 TClientDataSet::RecordCount() const
{
    return m_active ? static_cast<qint64>(m_store->Live) : 0;
}

// The row must also be live: the cursor may hold npos after the last record has gone.
bool TClientDataSet::hasCurrent() const
{
    return m_active && m_curRow != kv::TIntHashMap::npos && m_curRow < m_store->rows()
           && (m_store->Flags[m_curRow] & rfLive);
}

bool TClientDataSet::rowLive(std::uint32_t row) const
{
    return (m_store->Flags[row] & rfLive) != 0;
}

// A position is an index into m_order while an index is active, and the row number itself
// otherwise. Both ranges can contain rows that are not live, so code that walks over positions has
// to test rowLive.
std::size_t TClientDataSet::orderSize() const
{
    return m_keyField >= 0 ? m_order.size() : m_store->rows();
}

std::uint32_t TClientDataSet::rowAt(std::size_t pos) const
{
    return m_keyField >= 0 ? m_order[pos] : static_cast<std::uint32_t>(pos);
}

int TClientDataSet::keyField() const
{
    return m_keyField;
}

bool TClientDataSet::keyUnique() const
{
    return m_keyUnique;
}

// Valid only while an index is active. It reads the stored row and not the edit buffer, which Post
// relies on to compare the old key with the new one.
std::int64_t TClientDataSet::keyOf(std::uint32_t row) const
{
    return m_store->Cols[m_keyField].I[row];
}

bool TClientDataSet::keyNull(std::uint32_t row) const
{
    return m_store->Cols[m_keyField].Null[row] != 0;
}

// Sorts when the order is needed rather than at each change, so a series of edits costs one sort.
// Rows are collected in row order and sorted stably, so equal keys keep their row order. The
// rebuild also drops deleted rows.
void TClientDataSet::ensureOrder() const
{
    if (m_keyField < 0 || !m_orderDirty)
        return;
    const Storage &s = *m_store;
    m_order.clear();
    m_order.reserve(s.Live);
    for (std::size_t r = 0; r < s.rows(); ++r)
        if (s.Flags[r] & rfLive)
            m_order.push_back(static_cast<std::uint32_t>(r));
    const auto &nul = s.Cols[m_keyField].Null;
    const auto &key = s.Cols[m_keyField].I;
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (nul[a] != nul[b])
            return nul[a] > nul[b]; // nulls first
        return key[a] < key[b];
    });
    m_orderDirty = false;
    // The remembered position belonged to the previous order.
    m_curPosValid = false;
}

// Saves the sort when records arrive in key order. After a last key of 7, a new 7 or 9 is
// appended, while a 3 marks the order for sorting. An equal key fits at the end because the new
// row has the highest number. A null key sorts first, so it fits only behind another null.
void TClientDataSet::markOrderAfterAppend(std::uint32_t row)
{
    if (m_keyField < 0 || m_orderDirty)
        return;
    if (m_order.empty()) {
        m_order.push_back(row);
        return;
    }
    const std::uint32_t last = m_order.back();
    const bool nulR = keyNull(row), nulL = keyNull(last);
    // Appending keeps the order when the new key sorts after the last one.
    if ((!nulR && (nulL || keyOf(row) >= keyOf(last))) || (nulR && nulL))
        m_order.push_back(row);
    else
        m_orderDirty = true;
}

// The caller must make sure that there is a current record. The remembered position is trusted
// only if it still points at the current row; otherwise the key is searched for and the rows with
// an equal key are walked through.
std::size_t TClientDataSet::positionOfCurrent() const
{
    if (m_keyField < 0)
        return m_curRow;
    ensureOrder();
    if (m_curPosValid && m_curPos < m_order.size() && m_order[m_curPos] == m_curRow)
        return m_curPos;
    const Storage &s = *m_store;
    const auto &nul = s.Cols[m_keyField].Null;
    const auto &key = s.Cols[m_keyField].I;
    const std::uint32_t cur = m_curRow;
    // Equal keys keep their row order (stable sort, appends at the end).
    auto less = [&](std::uint32_t a, std::uint32_t b) {
        if (nul[a] != nul[b])
            return nul[a] > nul[b];
        return key[a] < key[b];
    };
    auto it = std::lower_bound(m_order.begin(), m_order.end(), cur, less);
    while (it != m_order.end() && *it != cur && !less(cur, *it))
        ++it;
    if (it == m_order.end() || *it != cur) {
        // Not found by key (cannot happen while the order is current); fall back.
        it = std::find(m_order.begin(), m_order.end(), cur);
    }
    m_curPos = static_cast<std::size_t>(it - m_order.begin());
    m_curPosValid = true;
    return m_curPos;
}

// Clears both end flags, so First, Last and Delete set theirs after the call.
void TClientDataSet::moveToPos(std::size_t pos)
{
    m_curRow = rowAt(pos);
    m_curPos = pos;
    m_curPosValid = true;
    m_eof = false;
    m_bof = false;
}

// As in the other moves, a pending edit is posted first. If Post raises, the cursor stays where it
// was and the edit remains open.
void TClientDataSet::First()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    ensureOrder();
    const std::size_t n = orderSize();
    for (std::size_t p = 0; p < n; ++p)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            m_bof = true;
            return;
        }
    // No live record was found: the table counts as being at both ends.
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
}

void TClientDataSet::Next()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    if (!hasCurrent()) {
        m_eof = true;
        return;
    }
    const std::size_t n = orderSize();
    for (std::size_t p = positionOfCurrent() + 1; p < n; ++p)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            return;
        }
    // The cursor stays on the last record and only the flag tells that the end was passed. A loop
    // that tests Eof after Next therefore sees the last record once.
    m_eof = true;
}

void TClientDataSet::Prior()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    if (!hasCurrent()) {
        m_bof = true;
        return;
    }
    // The decrement in the condition lets the unsigned counter stop at zero: from position 3 it
    // visits 2, 1 and 0.
    for (std::size_t p = positionOfCurrent(); p-- > 0;)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            return;
        }
    m_bof = true;
}

void TClientDataSet::Last()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    ensureOrder();
    for (std::size_t p = orderSize(); p-- > 0;)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            m_eof = true;
            return;
        }
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
}

// Also true without a current record, so a loop over an empty table does not start.
bool TClientDataSet::Eof() const
{
    return m_eof || !hasCurrent();
}

bool TClientDataSet::Bof() const
{
    return m_bof || !hasCurrent();
}

// Counts from zero and gives -1 without a current record. Example: with rows 0 to 4 and row 1
// deleted, the cursor on row 3 has the live rows 0 and 2 before it and gives 2.
qint64 TClientDataSet::RecNo() const
{
    if (!hasCurrent())
        return -1;
    const std::size_t pos = positionOfCurrent();
    // As many positions as live records means that no dead or shadow row lies in between, so the
    // position is the number.
    if (orderSize() == m_store->Live)
        return static_cast<qint64>(pos);
    qint64 n = 0;
    for (std::size_t p = 0; p < pos; ++p)
        if (rowLive(rowAt(p)))
            ++n;
    return n;
}

void TClientDataSet::SetRecNo(qint64 recNo)
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    ensureOrder();
    // A number out of range is ignored and the cursor stays, though a pending edit has been posted
    // by then.
    if (recNo < 0 || recNo >= static_cast<qint64>(m_store->Live))
        return;
    if (orderSize() == m_store->Live) {
        moveToPos(static_cast<std::size_t>(recNo));
        return;
    }
    qint64 n = 0;
    const std::size_t size = orderSize();
    // The counter goes up for live rows only, because the left side of the condition is tested
    // first.
    for (std::size_t p = 0; p < size; ++p)
        if (rowLive(rowAt(p)) && n++ == recNo) {
            moveToPos(p);
            return;
        }
}

// ------------------------------------------------------------------ values

QVariant TClientDataSet::valueAt(std::uint32_t row, int field) const
{
    const Storage::Column &c = m_store->Cols[field];
    if (c.Null[row])
        return QVariant();
    switch (c.K) {
    case kInt: {
        const TFieldType t = m_defs[field].DataType;
        if (t == TFieldType::ftBoolean)
            return QVariant(c.I[row] != 0);
        // These two types can hold values beyond int: 4000000000 would not survive the cast below.
        if (t == TFieldType::ftLargeint || t == TFieldType::ftLongWord)
            return QVariant(static_cast<qint64>(c.I[row]));
        return QVariant(static_cast<int>(c.I[row]));
    }
    case kFloat: return QVariant(c.F[row]);
    case kText: return QVariant(c.S[row]);
    case kOther: return c.V[row];
    }
    return QVariant();
}

namespace {
// Must give the same variant types as valueAt, so that a field reads alike before and after Post.
QVariant editValueToVariant(const TFieldDef &def, const TClientDataSet &, bool null, qint64 i, double f,
                            const QString &s, const QVariant &v)
{
    if (null)
        return QVariant();
    switch (kindOf(def.DataType)) {
    case kInt:
        if (def.DataType == TFieldType::ftBoolean)
            return QVariant(i != 0);
        if (def.DataType == TFieldType::ftLargeint || def.DataType == TFieldType::ftLongWord)
            return QVariant(static_cast<qint64>(i));
        return QVariant(static_cast<int>(i));
    case kFloat: return QVariant(f);
    case kText: return QVariant(s);
    case kOther: return v;
    }
    return QVariant();
}
} // namespace

bool TClientDataSet::readIsNull(int field) const
{
    checkField(field);
    // While a record is edited or added, the readers answer from the edit buffer, so unposted
    // values are visible through them.
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return m_edit[field].Null;
    if (!hasCurrent())
        return true;
    return m_store->Cols[field].Null[m_curRow] != 0;
}

QVariant TClientDataSet::readValue(int field) const
{
    checkField(field);
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        const EditValue &e = m_edit[field];
        return editValueToVariant(m_defs[field], *this, e.Null, e.I, e.F, e.S, e.V);
    }
    if (!hasCurrent())
        return QVariant();
    return valueAt(m_curRow, field);
}

// Reads numbers without building a variant. Null and a missing record both give 0.0; a caller that
// must tell them from a real zero has to ask readIsNull. Other kinds take the way of the base
// class.
double TClientDataSet::readFloat(int field) const
{
    checkField(field);
    const Storage::Column &c = m_store->Cols[field];
    if (c.K == kFloat) {
        if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
            return m_edit[field].Null ? 0.0 : m_edit[field].F;
        if (!hasCurrent() || c.Null[m_curRow])
            return 0.0;
        return c.F[m_curRow];
    }
    if (c.K == kInt) {
        if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
            return m_edit[field].Null ? 0.0 : static_cast<double>(m_edit[field].I);
        if (!hasCurrent() || c.Null[m_curRow])
            return 0.0;
        return static_cast<double>(c.I[m_curRow]);
    }
    return TDataSet::readFloat(field);
}

qint64 TClientDataSet::readLargeInt(int field) const
{
    checkField(field);
    const Storage::Column &c = m_store->Cols[field];
    if (c.K == kInt) {
        if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
            return m_edit[field].Null ? 0 : m_edit[field].I;
        if (!hasCurrent() || c.Null[m_curRow])
            return 0;
        return c.I[m_curRow];
    }
    return TDataSet::readLargeInt(field);
}

int TClientDataSet::readInteger(int field) const
{
    checkField(field);
    if (m_store->Cols[field].K == kInt)
        return static_cast<int>(readLargeInt(field));
    return TDataSet::readInteger(field);
}

// Null and a missing record both give an empty string, like an empty text that was stored;
// readIsNull tells them apart.
QString TClientDataSet::readString(int field) const
{
    checkField(field);
    const Storage::Column &c = m_store->Cols[field];
    if (c.K == kText) {
        if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
            return m_edit[field].Null ? QString() : m_edit[field].S;
        if (!hasCurrent() || c.Null[m_curRow])
            return QString();
        return c.S[m_curRow];
    }
    return TDataSet::readString(field);
}

// ------------------------------------------------------------------ editing

void TClientDataSet::checkEditing(int field) const
{
    checkField(field);
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raise(QStringLiteral("Dataset not in edit or insert mode"));
}

void TClientDataSet::writeValue(int field, const QVariant &value)
{
    checkEditing(field);
    // The conversion comes before the buffer is touched, so an error thrown by it leaves the old
    // value in place.
    const QVariant v = convertValue(value, m_defs[field].DataType, m_defs[field].Name);
    EditValue &e = m_edit[field];
    // Just the mark is set. The old value behind it does no harm, as readers and Post look at Null
    // first.
    if (v.isNull()) {
        e.Null = true;
        return;
    }
    e.Null = false;
    switch (kindOf(m_defs[field].DataType)) {
    // A boolean is stored as 0 or 1 in the integer column.
    case kInt: e.I = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong(); break;
    case kFloat: e.F = v.toDouble(); break;
    case kText: e.S = v.toString(); break;
    case kOther: e.V = v; break;
    }
}

void TClientDataSet::writeNull(int field)
{
    checkEditing(field);
    m_edit[field].Null = true;
}

// A double field takes the value directly, without a variant. A field of type ftSingle goes
// through convertValue like the other types.
void TClientDataSet::writeFloat(int field, double value)
{
    checkEditing(field);
    const TFieldType t = m_defs[field].DataType;
    if (kindOf(t) == kFloat && t != TFieldType::ftSingle) {
        m_edit[field].Null = false;
        m_edit[field].F = value;
        return;
    }
    writeValue(field, value);
}

// Only ftLargeint takes the short way, since it can hold the full range of the argument; the other
// types need the conversion.
void TClientDataSet::writeLargeInt(int field, qint64 value)
{
    checkEditing(field);
    const TFieldType t = m_defs[field].DataType;
    if (t == TFieldType::ftLargeint) {
        m_edit[field].Null = false;
        m_edit[field].I = value;
        return;
    }
    writeValue(field, value);
}

// The three types tested here can hold any int, so the conversion is left out for them.
void TClientDataSet::writeInteger(int field, int value)
{
    checkEditing(field);
    const TFieldType t = m_defs[field].DataType;
    if (t == TFieldType::ftInteger || t == TFieldType::ftLargeint || t == TFieldType::ftAutoInc) {
        m_edit[field].Null = false;
        m_edit[field].I = value;
        return;
    }
    writeValue(field, value);
}

// A text field becomes non-null even when the text is empty.
void TClientDataSet::writeString(int field, const QString &value)
{
    checkEditing(field);
    if (kindOf(m_defs[field].DataType) == kText) {
        m_edit[field].Null = false;
        m_edit[field].S = value;
        return;
    }
    writeValue(field, value);
}

void TClientDataSet::loadEditBuffer(std::uint32_t row)
{
    for (std::size_t f = 0; f < m_defs.size(); ++f)
        m_store->Cols[f].get(row, m_edit[f]);
}

// Prepares an empty buffer; no row exists until Post. The cursor stays on the old record, so
// Cancel leads straight back to it.
void TClientDataSet::Append()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    // Only the fields of other kinds hold a variant.
    for (std::size_t f = 0; f < m_edit.size(); ++f) {
        EditValue &e = m_edit[f];
        // The null mark is enough for numbers, so their old values are not reset.
        e.Null = true;
        e.S.clear();
        if (m_store->Cols[f].K == kOther)
            e.V.clear();
    }
    m_state = TDataSetState::dsInsert;
    m_editRow = kv::TIntHashMap::npos;
}

// Adds at the end as well: the place of a new record follows from its key when an index is active,
// and from its row number otherwise.
void TClientDataSet::Insert()
{
    Append();
}

// A second call during an edit does nothing, so values already written to the buffer are not lost.
void TClientDataSet::Edit()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    if (!hasCurrent())
        raise(QStringLiteral("Cannot perform this operation on an empty dataset"));
    loadEditBuffer(m_curRow);
    m_editRow = m_curRow;
    m_state = TDataSetState::dsEdit;
}

// Moves the edit buffer into the table. The checks for required fields and duplicate keys come
// before the first change to the table, so an error leaves the table as it was and the edit open
// for correction. Null keys are exempt from uniqueness.
void TClientDataSet::Post()
{
    checkActive();
    if (m_state == TDataSetState::dsBrowse)
        return;
    for (std::size_t f = 0; f < m_defs.size(); ++f)
        if (m_defs[f].Required && m_edit[f].Null)
            raise(QStringLiteral("Field '%1' must have a value").arg(m_defs[f].Name));
    Storage &s = *m_store;
    const int kf = m_keyField;
    if (m_state == TDataSetState::dsInsert) {
        if (kf >= 0 && m_keyUnique && !m_edit[kf].Null && m_keyMap.contains(m_edit[kf].I))
            raise(QStringLiteral("Key violation."));
        // Row numbers are kept in 32 bits, so adding stops before they run out.
        if (s.rows() >= 0xFFFFFFF0u)
            raise(QStringLiteral("Too many records"));
        // The columns and Flags grow together here, and the new row number is the last one.
        for (std::size_t f = 0; f < m_defs.size(); ++f)
            s.Cols[f].push(m_edit[f]);
        s.Flags.push_back(rfLive);
        ++s.Live;
        const auto row = static_cast<std::uint32_t>(s.rows() - 1);
        if (kf >= 0) {
            if (m_keyUnique && !m_edit[kf].Null)
                m_keyMap.insert(m_edit[kf].I, row);
            markOrderAfterAppend(row);
        }
        m_curRow = row;
        m_curPosValid = false;
        m_eof = m_bof = false;
    } else {
        const std::uint32_t row = m_editRow;
        bool keyChanged = false;
        if (kf >= 0) {
            const bool oldNull = keyNull(row);
            const bool newNull = m_edit[kf].Null;
            keyChanged = oldNull != newNull || (!newNull && keyOf(row) != m_edit[kf].I);
            if (keyChanged && m_keyUnique && !newNull) {
                const std::uint32_t other = m_keyMap.find(m_edit[kf].I);
                // Finding the key at another row is the violation; the edited row itself may hold
                // it.
                if (other != kv::TIntHashMap::npos && other != row)
                    raise(QStringLiteral("Key violation."));
            }
            // The old key must leave the map before the columns are overwritten, because keyOf
            // reads it from there.
            if (keyChanged && m_keyUnique && !oldNull)
                m_keyMap.erase(keyOf(row));
        }
        // Copies the old values before they are overwritten, and just for the first edit since the
        // base was set, so the shadow keeps the base state and not a state in between. Rows from
        // Base on are new records and have no old values. Example: editing row 0 twice in a table
        // of three rows makes one shadow row, number 3.
        if (m_logChanges && row < s.Base && s.Shadow.find(row) == kv::TIntHashMap::npos) {
            const std::uint32_t shadow = s.appendCopy(row, rfShadow);
            s.Shadow.insert(row, shadow);
        }
        for (std::size_t f = 0; f < m_defs.size(); ++f)
            s.Cols[f].set(row, m_edit[f]);
        if (keyChanged) {
            if (m_keyUnique && !m_edit[kf].Null)
                m_keyMap.insert(m_edit[kf].I, row);
            // The row may now belong elsewhere in the order; the sort waits until the order is
            // needed.
            m_orderDirty = true;
            m_curPosValid = false;
        }
        m_curRow = row;
    }
    m_state = TDataSetState::dsBrowse;
    m_editRow = kv::TIntHashMap::npos;
}

// Harmless when nothing is being edited. The buffer keeps its content, as Edit and Append fill it
// anew.
void TClientDataSet::Cancel()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        m_state = TDataSetState::dsBrowse;
    m_editRow = kv::TIntHashMap::npos;
}

// During an insert it just drops the new record; during an edit it discards the changes and
// deletes the stored record. The values of the row stay, so that the change log can show and
// restore them.
void TClientDataSet::Delete()
{
    checkActive();
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (!hasCurrent())
        raise(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Storage &s = *m_store;
    const std::uint32_t row = m_curRow;
    // Must be read while the row is still live: if the order has to be rebuilt, a dead row would
    // no longer be in it.
    const std::size_t pos = positionOfCurrent();
    // Frees the key, so that a new record may use it.
    if (m_keyField >= 0 && m_keyUnique && !keyNull(row))
        m_keyMap.erase(keyOf(row));
    s.Flags[row] &= static_cast<std::uint8_t>(~rfLive);
    // With the log off, a base row must be marked, or its missing live flag would look like a
    // logged deletion.
    if (!m_logChanges && row < s.Base)
        s.Flags[row] |= rfPurged;
    --s.Live;
    // The cursor goes to the following record, else to the one before.
    const std::size_t n = orderSize();
    for (std::size_t p = pos + 1; p < n; ++p)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            return;
        }
    for (std::size_t p = pos; p-- > 0;)
        if (rowLive(rowAt(p))) {
            moveToPos(p);
            // No record follows, so the table counts as being at its end although the cursor
            // stands on the record before.
            m_eof = true;
            return;
        }
    m_curRow = kv::TIntHashMap::npos;
    m_eof = m_bof = true;
}

// Goes by the fields of this table: a field that the source lacks, or that AInclude rejects, keeps
// its value. An empty AInclude accepts all fields.
void TClientDataSet::AssignFieldsByName(const TDataSet &source, const std::function<bool(int)> &AInclude)
{
    for (int f = 0; f < FieldCount(); ++f) {
        if (AInclude && !AInclude(f))
            continue;
        const int sf = source.FindFieldIndex(m_defs[f].Name);
        if (sf < 0)
            continue;
        SetValue(f, source.Value(sf));
    }
}

// Pairs fields by number up to the shorter of the two lists; further fields keep their values.
void TClientDataSet::AssignFieldsByPosition(const TDataSet &source)
{
    const int n = std::min(FieldCount(), source.FieldCount());
    for (int f = 0; f < n; ++f)
        SetValue(f, source.Value(f));
}

// ------------------------------------------------------------------ indexes

void TClientDataSet::AddIndex(const QString &name, const QString &fieldName, TIndexOptions options)
{
    for (const TIndexDef &d : m_indexDefs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            raise(QStringLiteral("Duplicate index name '%1'").arg(name));
    if (m_active || !m_defs.empty()) {
        const int f = FindFieldIndex(fieldName);
        if (f < 0)
            raise(QStringLiteral("Field '%1' not found").arg(fieldName));
        if (kindOf(m_defs[f].DataType) != kInt)
            raise(QStringLiteral("Index field '%1' must be an integer field").arg(fieldName));
    }
    m_indexDefs.push_back({name, fieldName, options});
}

void TClientDataSet::ClearIndexDefs()
{
    m_indexDefs.clear();
    SetIndexName(QString());
}

// Fills the map for a unique index; a non-unique one works from the sorted order alone. Null keys
// are left out, so several records may have one. A duplicate raises with the map half filled,
// which SetIndexName cleans up.
void TClientDataSet::rebuildKeyMap()
{
    m_keyMap.clear();
    m_orderDirty = true;
    m_curPosValid = false;
    if (m_keyField < 0 || !m_keyUnique || !m_active)
        return;
    const Storage &s = *m_store;
    m_keyMap.reserve(s.Live);
    const auto &nul = s.Cols[m_keyField].Null;
    const auto &key = s.Cols[m_keyField].I;
    for (std::size_t r = 0; r < s.rows(); ++r) {
        if (!(s.Flags[r] & rfLive) || nul[r])
            continue;
        if (m_keyMap.contains(key[r]))
            raise(QStringLiteral("Key violation."));
        m_keyMap.insert(key[r], static_cast<std::uint32_t>(r));
    }
}

// Chooses the index that sets the record order; an empty name returns to row order. The cursor
// stays on its record, since it is held as a row number and just the position is worked out again.
void TClientDataSet::SetIndexName(const QString &name)
{
    // Posts before the switch, because Post maintains the map of the index that is active now.
    if (m_state != TDataSetState::dsBrowse && m_active)
        Post();
    if (name.isEmpty()) {
        m_indexName.clear();
        m_keyField = -1;
        m_keyUnique = false;
        m_keyMap.clear();
        m_order.clear();
        m_orderDirty = true;
        m_curPosValid = false;
        return;
    }
    const TIndexDef *def = nullptr;
    for (const TIndexDef &d : m_indexDefs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            def = &d;
    if (!def)
        raise(QStringLiteral("Index '%1' not found").arg(name));
    // A closed table has no columns to bind to, so the name is kept for CreateDataSet.
    if (!m_active) {
        m_indexName = def->Name;
        return;
    }
    const int f = FindFieldIndex(def->Fields);
    if (f < 0)
        raise(QStringLiteral("Field '%1' not found").arg(def->Fields));
    if (kindOf(m_defs[f].DataType) != kInt)
        raise(QStringLiteral("Index field '%1' must be an integer field").arg(def->Fields));
    const QString oldName = m_indexName;
    m_indexName = def->Name;
    m_keyField = f;
    m_keyUnique = def->Options.Primary || def->Options.Unique;
    try {
        rebuildKeyMap();
    } catch (...) {
        // If the keys are not unique, the table is left without an index, in row order, and the
        // error goes on to the caller.
        m_indexName.clear();
        m_keyField = -1;
        m_keyUnique = false;
        m_keyMap.clear();
        throw;
    }
}

// Moves the cursor to a record with this key and returns true; without a match the cursor stays.
// The pending edit is posted first, so its key can already be found.
bool TClientDataSet::FindKey(qint64 key)
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    if (m_keyField < 0)
        raise(QStringLiteral("No index currently active"));
    std::uint32_t row = kv::TIntHashMap::npos;
    if (m_keyUnique) {
        row = m_keyMap.find(key);
    } else {
        ensureOrder();
        const Storage &s = *m_store;
        const auto &nul = s.Cols[m_keyField].Null;
        const auto &k = s.Cols[m_keyField].I;
        // Null keys stand first in the order, so they count as smaller than any key sought.
        auto it = std::lower_bound(m_order.begin(), m_order.end(), key,
                                   [&](std::uint32_t r, qint64 v) { return nul[r] || k[r] < v; });
        // The order may still hold deleted rows. With the keys 3, 5 (deleted), 5, 8, a search for
        // 5 skips the first one and stops at the second.
        for (; it != m_order.end() && !nul[*it] && k[*it] == key; ++it)
            if (rowLive(*it)) {
                row = *it;
                break;
            }
    }
    if (row == kv::TIntHashMap::npos)
        return false;
    m_curRow = row;
    m_curPosValid = false;
    m_eof = m_bof = false;
    return true;
}

// A null or a value that is no number gives false instead of an error: the text 42 is looked up as
// a key, the text abc is not.
bool TClientDataSet::FindKey(const QVariant &key)
{
    if (key.isNull())
        return false;
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return false;
    return FindKey(k);
}

// ------------------------------------------------------------------ change log

qint64 TClientDataSet::ChangeCount() const
{
    if (!m_active)
        return 0;
    const Storage &s = *m_store;
    qint64 n = 0;
    for (std::size_t r = 0; r < s.rows(); ++r) {
        const std::uint8_t fl = s.Flags[r];
        if (r < s.Base) {
            if (!(fl & rfLive) && !(fl & rfPurged))
                ++n;
            else if ((fl & rfLive) && s.Shadow.contains(static_cast<std::int64_t>(r)))
                ++n;
        } else if (fl & rfLive) {
            ++n;
        }
    }
    return n;
}

// Uses the same rules as ChangeCount, so the two must change together. The list follows row
// numbers, not the time of the changes, and its row numbers serve RowValue and OldRowValue until
// the rows are compacted.
std::vector<TClientDataSet::TChange> TClientDataSet::Changes() const
{
    std::vector<TChange> out;
    if (!m_active)
        return out;
    const Storage &s = *m_store;
    for (std::size_t r = 0; r < s.rows(); ++r) {
        const std::uint8_t fl = s.Flags[r];
        const auto row = static_cast<std::uint32_t>(r);
        if (r < s.Base) {
            if (!(fl & rfLive) && !(fl & rfPurged))
                out.push_back({TUpdateStatus::usDeleted, row});
            else if ((fl & rfLive) && s.Shadow.contains(row))
                out.push_back({TUpdateStatus::usModified, row});
        } else if (fl & rfLive) {
            out.push_back({TUpdateStatus::usInserted, row});
        }
    }
    return out;
}

// Gives the posted values, not those of the edit buffer, and works for deleted rows too.
QVariant TClientDataSet::RowValue(std::uint32_t row, int field) const
{
    checkField(field);
    if (!m_active || row >= m_store->rows())
        return QVariant();
    return valueAt(row, field);
}

QVariant TClientDataSet::OldRowValue(std::uint32_t row, int field) const
{
    checkField(field);
    if (!m_active || row >= m_store->rows())
        return QVariant();
    const std::uint32_t shadow = m_store->Shadow.find(row);
    // A row without a shadow has not been changed since the base was set, so its own values are
    // the old ones.
    return valueAt(shadow != kv::TIntHashMap::npos ? shadow : row, field);
}

// Deleted is not among the answers, because the cursor stands on live records.
TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!hasCurrent())
        return TUpdateStatus::usUnmodified;
    if (m_curRow >= m_store->Base)
        return TUpdateStatus::usInserted;
    if (m_store->Shadow.contains(m_curRow))
        return TUpdateStatus::usModified;
    return TUpdateStatus::usUnmodified;
}

QVariant TClientDataSet::OldValue(int field) const
{
    checkField(field);
    if (!hasCurrent())
        return QVariant();
    return OldRowValue(m_curRow, field);
}

// Keeps the live rows, moved together, and makes them the new base; deleted rows and old values
// are gone for good. Row numbers taken before the call are no longer valid.
void TClientDataSet::compactAndBase()
{
    Storage &s = *m_store;
    const std::size_t rows = s.rows();
    std::vector<std::uint32_t> remap(rows, kv::TIntHashMap::npos);
    std::size_t w = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        if (!(s.Flags[r] & rfLive))
            continue;
        remap[r] = static_cast<std::uint32_t>(w);
        // The target is never above the source, so copying in place overwrites no row that is
        // still to be read. Example: with rows 0 and 3 live, row 3 moves to 1 and two rows remain.
        if (w != r)
            for (Storage::Column &c : s.Cols)
                c.copy(w, r);
        ++w;
    }
    s.truncate(w);
    std::fill(s.Flags.begin(), s.Flags.end(), static_cast<std::uint8_t>(rfLive));
    // Asks for the spare memory back, since many rows may have gone.
    for (Storage::Column &c : s.Cols) {
        c.I.shrink_to_fit();
        c.F.shrink_to_fit();
        c.S.shrink_to_fit();
        c.V.shrink_to_fit();
        c.Null.shrink_to_fit();
    }
    s.Flags.shrink_to_fit();
    s.Base = w;
    s.Live = w;
    s.Shadow.clear();
    // The cursor follows its record to the new number, or becomes npos if that row was not live.
    if (m_curRow != kv::TIntHashMap::npos && m_curRow < rows)
        m_curRow = remap[m_curRow];
    // The key map and the sort order hold row numbers, so both must be made anew.
    rebuildKeyMap();
}

// Accepts the changes: afterwards ChangeCount is 0 and CancelUpdates returns to this state.
void TClientDataSet::MergeChangeLog()
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        Post();
    compactAndBase();
}

// Returns to the base state and discards an unposted edit instead of posting it.
void TClientDataSet::CancelUpdates()
{
    checkActive();
    Cancel();
    Storage &s = *m_store;
    // The old values must be copied back before truncate, because appendCopy placed the shadow
    // rows behind the base.
    s.Shadow.forEach([&](std::int64_t row, std::uint32_t shadow) {
        for (Storage::Column &c : s.Cols)
            c.copy(static_cast<std::size_t>(row), shadow);
    });
    s.Shadow.clear();
    s.truncate(s.Base);
    s.Live = 0;
    for (std::uint8_t &fl : s.Flags) {
        // Deleted base rows become live again, except for the purged ones, which compactAndBase
        // then removes.
        fl = (fl & rfPurged) ? rfPurged : rfLive;
        if (fl & rfLive)
            ++s.Live;
    }
    m_curRow = kv::TIntHashMap::npos;
    compactAndBase();
    First();
}

// Includes deleted and shadow rows, so it can be larger than RecordCount.
std::size_t TClientDataSet::StoredRowCount() const
{
    return m_store->rows();
}

// ------------------------------------------------------------------ files

namespace {

// Variant types a column of this field type holds (what a value converted for
// the field can be).
std::vector<int> storedVariantTypes(TFieldType t)
{
    switch (t) {
    case TFieldType::ftDate: return {QMetaType::QDate};
    case TFieldType::ftTime: return {QMetaType::QTime};
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return {QMetaType::QDateTime};
    case TFieldType::ftBytes:
    case TFieldType::ftBlob: return {QMetaType::QByteArray};
    default:
        return {QMetaType::Bool,  QMetaType::Int,   QMetaType::LongLong,  QMetaType::Double,    QMetaType::QString,
                QMetaType::QDate, QMetaType::QTime, QMetaType::QDateTime, QMetaType::QByteArray};
    }
}

// On a little-endian machine memory already has the layout of the file and goes out as raw bytes;
// elsewhere the stream swaps each value, so the files are the same. Chunks of 64 MiB keep the
// length within the int that writeRawData takes.
template <typename T> void writeArray(QDataStream &out, const std::vector<T> &v)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        const char *p = reinterpret_cast<const char *>(v.data());
        qint64 left = static_cast<qint64>(v.size() * sizeof(T));
        while (left > 0) {
            const int chunk = static_cast<int>(std::min<qint64>(left, 1 << 26));
            if (out.writeRawData(p, chunk) != chunk)
                raise(QStringLiteral("Error writing table file"));
            p += chunk;
            left -= chunk;
        }
    } else {
        for (const T &x : v)
            out << x;
    }
}

// Compares the needed bytes with the rest of the file before allocating, so a wrong count ends in
// an error and not in a huge allocation.
template <typename T> void readArray(QDataStream &in, std::vector<T> &v, std::size_t n, qint64 fileLeft)
{
    if (static_cast<qint64>(n * sizeof(T)) > fileLeft)
        raise(QStringLiteral("The table file is truncated"));
    v.resize(n);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        char *p = reinterpret_cast<char *>(v.data());
        qint64 left = static_cast<qint64>(n * sizeof(T));
        while (left > 0) {
            const int chunk = static_cast<int>(std::min<qint64>(left, 1 << 26));
            if (in.readRawData(p, chunk) != chunk)
                raise(QStringLiteral("The table file is truncated"));
            p += chunk;
            left -= chunk;
        }
    } else {
        for (T &x : v)
            in >> x;
    }
}

} // namespace

// Writes the stored rows including deleted and shadow ones, with their flags, so the change log is
// saved too. LoadFromFile reads the parts in the same order. It is const and cannot post, so an
// open edit is an error.
void TClientDataSet::SaveToFile(const QString &fileName) const
{
    checkActive();
    if (m_state != TDataSetState::dsBrowse)
        raise(QStringLiteral("Dataset in edit or insert mode"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raise(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    QDataStream out(&file);
    // A fixed stream version keeps the coding of strings and variants the same under later Qt
    // versions.
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    const Storage &s = *m_store;
    out.writeRawData(kMagic, 8);
    out << kFileVersion << quint32(m_defs.size());
    for (const TFieldDef &d : m_defs)
        out << d.Name << quint8(d.DataType) << qint32(d.Size) << quint8(d.Required ? 1 : 0);
    out << quint64(s.rows()) << quint64(s.Base) << quint8(m_logChanges ? 1 : 0);
    writeArray(out, s.Flags);
    for (const Storage::Column &c : s.Cols) {
        writeArray(out, c.Null);
        switch (c.K) {
        case kInt: writeArray(out, c.I); break;
        case kFloat: writeArray(out, c.F); break;
        case kText:
            for (const QString &t : c.S)
                out << t;
            break;
        case kOther:
            for (const QVariant &v : c.V)
                out << v;
            break;
        }
    }
    std::vector<std::pair<std::int64_t, std::uint32_t>> shadows;
    s.Shadow.forEach([&](std::int64_t k, std::uint32_t v) { shadows.emplace_back(k, v); });
    // The hash map yields its entries in slot order; sorting makes equal tables give equal files.
    std::sort(shadows.begin(), shadows.end());
    out << quint64(shadows.size());
    for (const auto &[k, v] : shadows)
        out << quint32(k) << quint32(v);
    out << quint32(m_indexDefs.size());
    for (const TIndexDef &d : m_indexDefs)
        out << d.Name << d.Fields << quint8(d.Options.Primary ? 1 : 0) << quint8(d.Options.Unique ? 1 : 0);
    out << m_indexName;
    out.writeRawData(kEndMagic, 8);
    // An error raised before commit leaves the existing file untouched.
    if (out.status() != QDataStream::Ok)
        raise(QStringLiteral("Error writing file \"%1\"").arg(fileName));
    if (!file.commit())
        raise(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// Reads into separate variables and checks each count before using it. The open table is replaced
// once the end mark has been read, so an error up to then leaves it as it was.
void TClientDataSet::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raise(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::LittleEndian);
    // The stream keeps no buffer of its own, so the position of the file tells how much has been
    // read.
    auto left = [&]() { return size - file.pos(); };
    auto bad = [&](const QString &why) {
        raise(QStringLiteral("\"%1\" is not a valid table file: %2").arg(fileName, why));
    };
    char magic[8];
    if (in.readRawData(magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0)
        bad(QStringLiteral("wrong header"));
    quint32 version = 0, fieldCount = 0;
    in >> version >> fieldCount;
    if (in.status() != QDataStream::Ok)
        bad(QStringLiteral("truncated header"));
    if (version != kFileVersion)
        bad(QStringLiteral("unsupported version %1").arg(version));
    // A definition takes at least ten bytes (4 for the name length, 1 type, 4 size, 1 flag), so a
    // count that fails this test cannot be true.
    if (fieldCount == 0 || fieldCount > 100000 || qint64(fieldCount) * 7 > left())
        bad(QStringLiteral("wrong field count"));
    TFieldDefs defs(fieldCount);
    for (TFieldDef &d : defs) {
        quint8 type = 0, required = 0;
        qint32 fsize = 0;
        in >> d.Name >> type >> fsize >> required;
        if (in.status() != QDataStream::Ok || type > quint8(TFieldType::ftSingle))
            bad(QStringLiteral("wrong field definition"));
        d.DataType = TFieldType(type);
        d.Size = fsize;
        d.Required = required != 0;
    }
    quint64 rows = 0, base = 0;
    quint8 logChanges = 1;
    in >> rows >> base >> logChanges;
    // Each row has at least its flag byte, so there cannot be more rows than bytes left.
    if (in.status() != QDataStream::Ok || base > rows || rows >= 0xFFFFFFF0ull || static_cast<qint64>(rows) > left())
        bad(QStringLiteral("wrong record count"));
    auto store = std::make_unique<Storage>();
    store->init(defs);
    readArray(in, store->Flags, rows, left());
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t fl = store->Flags[r];
        if (fl & ~(rfLive | rfShadow | rfPurged))
            bad(QStringLiteral("wrong record flags"));
        // The number of live rows is not stored in the file and is counted from the flags.
        if (fl & rfLive)
            ++store->Live;
    }
    for (Storage::Column &c : store->Cols) {
        readArray(in, c.Null, rows, left());
        switch (c.K) {
        case kInt: readArray(in, c.I, rows, left()); break;
        case kFloat: readArray(in, c.F, rows, left()); break;
        case kText:
            // A string takes at least the four bytes of its length.
            if (static_cast<qint64>(rows) * 4 > left())
                bad(QStringLiteral("truncated text column"));
            c.S.resize(rows);
            for (QString &t : c.S)
                in >> t;
            break;
        case kOther: {
            // Each value is stored as a variant: only the type its field holds
            // (or an empty variant) is read, so a stored type or length
            // cannot make the reader build anything else.
            const std::vector<int> allowed =
                storedVariantTypes(defs[static_cast<std::size_t>(&c - store->Cols.data())].DataType);
            // A variant takes at least five bytes: four for the type and one for its null mark.
            if (static_cast<qint64>(rows) * 5 > left())
                bad(QStringLiteral("truncated column"));
            c.V.resize(rows);
            for (QVariant &v : c.V) {
                // The type is read ahead and checked, then the file goes back to this position so
                // that the stream can read the whole variant.
                const qint64 at = file.pos();
                quint32 typeId = 0;
                in >> typeId;
                if (in.status() != QDataStream::Ok)
                    break;
                if (typeId != QMetaType::UnknownType
                    && std::find(allowed.begin(), allowed.end(), int(typeId)) == allowed.end())
                    bad(QStringLiteral("wrong value type"));
                file.seek(at);
                in >> v;
            }
            break;
        }
        }
        if (in.status() != QDataStream::Ok)
            bad(QStringLiteral("truncated column"));
    }
    quint64 shadowCount = 0;
    in >> shadowCount;
    if (in.status() != QDataStream::Ok || shadowCount > static_cast<quint64>(std::max<qint64>(left(), 0)) / 8)
        bad(QStringLiteral("wrong change log"));
    for (quint64 i = 0; i < shadowCount; ++i) {
        quint32 row = 0, shadow = 0;
        in >> row >> shadow;
        // Rows from the file are used as indices later, so both numbers must lie within the table,
        // and the target must really be a shadow row.
        if (row >= base || shadow >= rows || !(store->Flags[shadow] & rfShadow))
            bad(QStringLiteral("wrong change log"));
        store->Shadow.insert(row, shadow);
    }
    store->Base = base;
    quint32 indexCount = 0;
    in >> indexCount;
    if (in.status() != QDataStream::Ok || indexCount > 10000)
        bad(QStringLiteral("wrong index definitions"));
    std::vector<TIndexDef> indexDefs(indexCount);
    for (TIndexDef &d : indexDefs) {
        quint8 primary = 0, unique = 0;
        in >> d.Name >> d.Fields >> primary >> unique;
        d.Options.Primary = primary != 0;
        d.Options.Unique = unique != 0;
    }
    QString indexName;
    in >> indexName;
    // The end mark shows that the parts were read in step up to the last one.
    if (in.status() != QDataStream::Ok || in.readRawData(magic, 8) != 8 || std::memcmp(magic, kEndMagic, 8) != 0)
        bad(QStringLiteral("wrong end of file"));

    // Everything read: take it over.
    Close();
    m_defs = std::move(defs);
    m_store = std::move(store);
    m_edit.assign(m_defs.size(), EditValue());
    m_indexDefs = std::move(indexDefs);
    m_indexName.clear();
    m_logChanges = logChanges != 0;
    // Must be set before SetIndexName, which binds the key field only on an open table.
    m_active = true;
    m_state = TDataSetState::dsBrowse;
    m_keyField = -1;
    m_orderDirty = true;
    if (!indexName.isEmpty())
        SetIndexName(indexName);
    First();
}
