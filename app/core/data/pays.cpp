#include "core/data/pays.h"

const QList<PaysInfo>& listePays() {
    static const QList<PaysInfo> liste{
        {QStringLiteral("Bénin"), QStringLiteral("+229"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Burkina Faso"), QStringLiteral("+226"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Côte d'Ivoire"), QStringLiteral("+225"), 10, QStringLiteral("FCFA")},
        {QStringLiteral("Guinée"), QStringLiteral("+224"), 9, QStringLiteral("GNF")},
        {QStringLiteral("Mali"), QStringLiteral("+223"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Mauritanie"), QStringLiteral("+222"), 8, QStringLiteral("MRU")},
        {QStringLiteral("Niger"), QStringLiteral("+227"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Sénégal"), QStringLiteral("+221"), 9, QStringLiteral("FCFA")},
        {QStringLiteral("Togo"), QStringLiteral("+228"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Cameroun"), QStringLiteral("+237"), 9, QStringLiteral("FCFA")},
        {QStringLiteral("Congo-Brazzaville"), QStringLiteral("+242"), 9, QStringLiteral("FCFA")},
        {QStringLiteral("Congo-Kinshasa (RDC)"), QStringLiteral("+243"), 9, QStringLiteral("CDF")},
        {QStringLiteral("Gabon"), QStringLiteral("+241"), 9, QStringLiteral("FCFA")},
        {QStringLiteral("Guinée équatoriale"), QStringLiteral("+240"), 9, QStringLiteral("FCFA")},
        {QStringLiteral("République Centrafricaine"), QStringLiteral("+236"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Tchad"), QStringLiteral("+235"), 8, QStringLiteral("FCFA")},
        {QStringLiteral("Burundi"), QStringLiteral("+257"), 8, QStringLiteral("BIF")},
        {QStringLiteral("Comores"), QStringLiteral("+269"), 7, QStringLiteral("KMF")},
        {QStringLiteral("Djibouti"), QStringLiteral("+253"), 8, QStringLiteral("DJF")},
        {QStringLiteral("Madagascar"), QStringLiteral("+261"), 9, QStringLiteral("MGA")},
        {QStringLiteral("Rwanda"), QStringLiteral("+250"), 9, QStringLiteral("RWF")},
        {QStringLiteral("Seychelles"), QStringLiteral("+248"), 7, QStringLiteral("SCR")},
    };
    return liste;
}

std::optional<PaysInfo> trouverPays(const std::optional<QString>& nom) {
    if (!nom) return std::nullopt;
    const QString cle = nom->trimmed().toLower();
    if (cle.isEmpty()) return std::nullopt;
    for (const PaysInfo& p : listePays())
        if (p.nom.toLower() == cle) return p;
    return std::nullopt;
}
