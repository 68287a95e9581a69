// The object manager's lists of objects in combo boxes.
#include "kvKalvoraManager.h"
#include "kvLog.h"

#include "kvObject.h"

#include <QComboBox>
#include <QVariant>

namespace {

void addComboItems(QComboBox *ACombo, const std::vector<TekKvObject *> &AList)
{
    // The list is walked from its end, so a list A, B, C appears in the combo as C, B, A. Each
    // item carries its object as a void pointer, which ComboObject casts back to the same type.
    for (auto it = AList.rbegin(); it != AList.rend(); ++it)
        ACombo->addItem((*it)->DisplayName(), QVariant::fromValue(static_cast<void *>(*it)));
    if (ACombo->count() > 0)
        ACombo->setCurrentIndex(0);
}

} // namespace

// Appends without clearing, so a caller that wants a fresh list clears the combo first. Afterwards
// the first item is current, if there is one.
void TekKalvoraManager::GetKvObjects(QComboBox *AComboBox, const Predicate &ATest, TGLBaseSceneObject *ABaseObject)
{
    if (!AComboBox)
        return;
    std::vector<TekKvObject *> list;
    GetKvObjects(list, ATest, ABaseObject);
    addComboItems(AComboBox, list);
}

void TekKalvoraManager::GetKvObjects(QComboBox *AComboBox, const Predicate &ATest, const QString &ASelectName,
                                     TGLBaseSceneObject *ABaseObject)
{
    if (!AComboBox)
        return;
    try {
        GetKvObjects(AComboBox, ATest, ABaseObject);
        // The name must match the whole item text, case included. A name that is not found selects
        // nothing, while an empty name selects the first item.
        const int i = AComboBox->findText(ASelectName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (!ASelectName.isEmpty() && i >= 0) {
            AComboBox->setCurrentIndex(i);
        } else if (!ASelectName.isEmpty() || AComboBox->count() == 0) {
            AComboBox->setCurrentIndex(-1);
            if (AComboBox->isEditable())
                AComboBox->setEditText(QString());
        } else {
            AComboBox->setCurrentIndex(0);
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKalvoraManager"), QStringLiteral("GetKvObjects"));
        // A combo that cannot be filled stays as it is.
    }
}

void TekKalvoraManager::GetKvObjects(QComboBox *AComboBox, TekKvObjectTypeSet AObjectTypeSet)
{
    if (!AComboBox)
        return;
    AComboBox->clear();
    GetKvObjects(AComboBox, [AObjectTypeSet](TekKvObject *o) { return AObjectTypeSet.contains(o->ObjectType()); });
}

// An index outside the items, such as the -1 of a combo without a selection, gives null.
TekKvObject *TekKalvoraManager::ComboObject(const QComboBox *AComboBox, int AIndex)
{
    if (!AComboBox || AIndex < 0 || AIndex >= AComboBox->count())
        return nullptr;
    return static_cast<TekKvObject *>(AComboBox->itemData(AIndex).value<void *>());
}
