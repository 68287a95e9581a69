#pragma once
// The in-memory table: typed columns, one record per row, built for millions of
// rows. Values live column by column in flat arrays (no allocation per record
// except for text); an index on one integer field gives constant-time key search
// and, while it is the active index, orders the records by key.
//
// Change log: while LogChanges is on (the default), every insert, edit and delete
// after the last load, CreateDataSet, MergeChangeLog or CancelUpdates is logged;
// CancelUpdates returns the table to that state, MergeChangeLog makes the
// changes the new state. The log is kept as the old values of changed rows, not
// as a copy of the table.
//
// Files: SaveToFile writes the whole table (field definitions, rows, change log,
// index definitions) in a compact binary format with a header and a version;
// LoadFromFile checks them and leaves the table untouched when the file is not a
// valid table file.
#include "dataset/kvDataSet.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

// Open-addressing hash map from a 64-bit key to a 32-bit value (linear probing,
// deletion by backward shift). No allocation per entry.
class TIntHashMap
{
public:
    static constexpr std::uint32_t npos = 0xFFFFFFFFu;

    void clear();
    void reserve(std::size_t n);
    std::size_t size() const { return m_size; }
    // Value for the key, npos when absent.
    std::uint32_t find(std::int64_t key) const;
    bool contains(std::int64_t key) const { return find(key) != npos; }
    // Inserts or replaces.
    void insert(std::int64_t key, std::uint32_t value);
    bool erase(std::int64_t key);
    template <typename F> void forEach(F f) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_used[i])
                f(m_keys[i], m_values[i]);
    }

private:
    std::size_t slotOf(std::int64_t key) const;
    void grow();

    std::vector<std::int64_t> m_keys;
    std::vector<std::uint32_t> m_values;
    std::vector<std::uint8_t> m_used;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
};

} // namespace kv

enum class TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };

// Options of an index definition.
struct TIndexOptions
{
    bool Primary = false;
    bool Unique = false;
};

struct TIndexDef
{
    QString Name;
    QString Fields; // one field name
    TIndexOptions Options;
};

class TClientDataSet : public TDataSet
{
public:
    TClientDataSet();
    ~TClientDataSet() override;

    // ---- structure ----
    const TFieldDefs &FieldDefs() const override { return m_defs; }
    // Field definitions can be changed only while the table is closed.
    void SetFieldDefs(const TFieldDefs &defs);
    void AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    void ClearFieldDefs();
    // Copies the field definitions of another data set (table closed).
    void CopyFieldDefs(const TDataSet &source);
    // Opens an empty table with the field definitions.
    void CreateDataSet();
    bool Active() const { return m_active; }
    // Closing drops all records; the field definitions stay.
    void Close();
    // Deletes every record (logged like single deletes).
    void EmptyDataSet();

    // ---- navigation ----
    TDataSetState State() const override { return m_state; }
    qint64 RecordCount() const override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    qint64 RecNo() const override;
    void SetRecNo(qint64 recNo) override;
    void Last() override;
    void Prior() override;
    bool Bof() const override;

    // ---- editing ----
    bool CanModify() const override { return m_active; }
    void Append() override;
    void Insert() override; // as Append: new records go to the end of the table
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;

    // Assigns the fields of the source's current record to this data set's current
    // record (which must be in edit or insert state): by equal field name (ASCII
    // case ignored), or by position for the fields both have. AInclude, when given,
    // picks the fields of this data set that take part.
    void AssignFieldsByName(const TDataSet &source, const std::function<bool(int)> &AInclude = {});
    void AssignFieldsByPosition(const TDataSet &source);

    // ---- indexes ----
    // Index on one field of an integer type.
    void AddIndex(const QString &name, const QString &fieldName, TIndexOptions options = {});
    void ClearIndexDefs();
    const std::vector<TIndexDef> &IndexDefs() const { return m_indexDefs; }
    QString IndexName() const { return m_indexName; }
    // Makes the named index active (empty: none; natural order).
    void SetIndexName(const QString &name);
    // Key search on the active index; on success the cursor moves to the record.
    bool FindKey(qint64 key);
    bool FindKey(const QVariant &key);

    // ---- change log ----
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool on) { m_logChanges = on; }
    // Number of logged changes: inserted, modified and deleted records.
    qint64 ChangeCount() const;
    void CancelUpdates();
    void MergeChangeLog();
    // Status of the current record.
    TUpdateStatus UpdateStatus() const;
    // Value of a field of the current record as it was before its logged edits
    // (the current value for unmodified and inserted records).
    QVariant OldValue(int field) const;
    // The logged changes: each entry names a row handle whose values RowValue reads
    // (for deletions and modifications OldRowValue gives the previous values).
    struct TChange
    {
        TUpdateStatus Kind;
        std::uint32_t Row;
    };
    std::vector<TChange> Changes() const;
    QVariant RowValue(std::uint32_t row, int field) const;
    QVariant OldRowValue(std::uint32_t row, int field) const;

    // ---- files ----
    // Raises EDatabaseError on failure; a failed save leaves any earlier file intact
    // and a failed load leaves the table as it was.
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);

    // Rows held in memory (live, deleted and logged old values).
    std::size_t StoredRowCount() const;

protected:
    bool readIsNull(int field) const override;
    QVariant readValue(int field) const override;
    QString readString(int field) const override;
    double readFloat(int field) const override;
    int readInteger(int field) const override;
    qint64 readLargeInt(int field) const override;

    void writeValue(int field, const QVariant &value) override;
    void writeNull(int field) override;
    void writeFloat(int field, double value) override;
    void writeInteger(int field, int value) override;
    void writeLargeInt(int field, qint64 value) override;
    void writeString(int field, const QString &value) override;

public:
    struct Storage;

private:
    struct EditValue;

    void checkActive() const;
    void checkBrowseForStructure() const;
    void checkEditing(int field) const;
    void finishEditing();
    bool hasCurrent() const;
    std::uint32_t currentRow() const { return m_curRow; }
    // Position handling over the natural order or the active index's order.
    std::size_t orderSize() const;
    std::uint32_t rowAt(std::size_t pos) const;
    bool rowLive(std::uint32_t row) const;
    void ensureOrder() const;
    std::size_t positionOfCurrent() const;
    void moveToPos(std::size_t pos);
    void rebuildKeyMap();
    void markOrderAfterAppend(std::uint32_t row);
    int keyField() const;
    bool keyUnique() const;
    std::int64_t keyOf(std::uint32_t row) const;
    bool keyNull(std::uint32_t row) const;
    void loadEditBuffer(std::uint32_t row);
    QVariant valueAt(std::uint32_t row, int field) const;
    void compactAndBase();

    TFieldDefs m_defs;
    std::unique_ptr<Storage> m_store;
    std::vector<TIndexDef> m_indexDefs;
    QString m_indexName;
    bool m_active = false;
    bool m_logChanges = true;
    TDataSetState m_state = TDataSetState::dsInactive;

    // cursor
    std::uint32_t m_curRow = kv::TIntHashMap::npos;
    bool m_eof = true;
    bool m_bof = true;
    mutable std::size_t m_curPos = 0;
    mutable bool m_curPosValid = false;

    // active index: key hash (key -> row) and order by key
    int m_keyField = -1;
    bool m_keyUnique = false;
    kv::TIntHashMap m_keyMap;
    mutable std::vector<std::uint32_t> m_order;
    mutable bool m_orderDirty = true;

    std::vector<EditValue> m_edit;
    std::uint32_t m_editRow = kv::TIntHashMap::npos;
};
