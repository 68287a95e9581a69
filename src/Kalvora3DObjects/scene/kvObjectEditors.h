#pragma once
// The editors and property forms of the scene objects, found by class name.
// The user-interface library of a class registers the factory that opens the
// form of one of its objects; the model class asks here when its form is
// wanted, so "has an editor" is one lookup (and a capability of the program's
// capability table, key "editor:<ClassName>").
#include <QHash>
#include <QString>

#include <functional>

class QObject;
class TekKvObject;

using TekKvEditorFactory = std::function<QObject *(TekKvObject *)>;

class TekKvObjectEditors
{
public:
    // Registers the factory of a class's editor; an empty factory removes it.
    void Register(const QString &AClassName, TekKvEditorFactory AFactory);
    bool Has(const QString &AClassName) const;
    // The factory registered for the class (empty when none).
    TekKvEditorFactory Factory(const QString &AClassName) const { return FFactories.value(AClassName); }
    // The editor of the object, made by the factory of the class; nullptr
    // when the class has none.
    QObject *Create(const QString &AClassName, TekKvObject *AObject) const;

    // Registers a factory that takes the class's own type.
    template <typename T> void RegisterOf(const QString &AClassName, std::function<QObject *(T *)> AFactory)
    {
        if (!AFactory) {
            Register(AClassName, {});
            return;
        }
        Register(AClassName, [f = std::move(AFactory)](TekKvObject *AObject) -> QObject * {
            T *o = dynamic_cast<T *>(AObject);
            return o ? f(o) : nullptr;
        });
    }

    static QString CapabilityKey(const QString &AClassName) { return QStringLiteral("editor:") + AClassName; }

private:
    QHash<QString, TekKvEditorFactory> FFactories;
};

// The program's one registry of object editors.
TekKvObjectEditors &KvObjectEditors();
