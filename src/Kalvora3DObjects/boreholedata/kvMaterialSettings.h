#pragma once
// The sixteen look settings of a material (blending, lighting and fog
// options, front and back ambient/diffuse/emission colours with the diffuse
// opacity, polygon mode, texture mode, image alpha, magnification filter and
// the texture's disabled flag) in the project XML and in the per-user
// settings, and the copy of a material's look onto another one.
//
// Colours travel as Windows colour integers (red in the low byte); the
// opacity travels separately. An ordinal outside its enumeration, read from a
// file or the settings, leaves that setting as it was.
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <vector>

class TGLMaterial;

void XMLWriteMaterial(QDomDocument &ADoc, QDomElement &AParentNode, const TGLMaterial &AMaterial,
                      const QString &ANodeName);
// Reads the node of that name (nothing changes when it is missing); the two
// opacities are read with ADecimalSep, the separator recorded for the XML.
void XMLReadMaterial(const QDomDocument &ADoc, const QDomElement &AParentNode, TGLMaterial &AMaterial,
                     const QString &ANodeName, QChar ADecimalSep);
// Named values under AKey below the program's settings root.
void RegistryWriteMaterial(const TGLMaterial &AMaterial, const QString &AKey);
void RegistryReadMaterial(TGLMaterial &AMaterial, const QString &AKey);
// Copies everything of the table but the emission colours.
void AssignMaterialSettings(TGLMaterial &ADest, const TGLMaterial &ASource);

// The materials one showing of the material editor works on; it never owns them.
class TekKvMaterials
{
public:
    int Count() const { return int(FItems.size()); }
    int Add(TGLMaterial *AMaterial);
    void Clear() { FItems.clear(); }
    TGLMaterial *Extract(TGLMaterial *AMaterial);
    TGLMaterial *GetItem(int AIndex) const;
    int IndexOf(const TGLMaterial *AMaterial) const;
    void Insert(int AIndex, TGLMaterial *AMaterial);
    TGLMaterial *First() const { return FItems.empty() ? nullptr : FItems.front(); }
    TGLMaterial *Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    // The former index, -1 when absent.
    int Remove(TGLMaterial *AMaterial);

private:
    std::vector<TGLMaterial *> FItems;
};
