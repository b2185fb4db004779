#pragma once
// The one list of what the stock-movement journal (`mouvements_stock`) may hold: movement types,
// stock sides, the fixed reasons and the reference forms of every writer of the system. Sales,
// returns, exchanges, drink credits, counts and the stock service all write through these names, so
// that the readers (cancellations, reports, the product balance) find exactly what was written.

#include <QString>

namespace mouvements {

// Movement types (`type_mouvement`).
inline constexpr char kEntree[] = "entree";
inline constexpr char kEntreeMagasin[] = "entree_magasin";
inline constexpr char kSortie[] = "sortie";
inline constexpr char kDefectueux[] = "defectueux";
inline constexpr char kInventaire[] = "inventaire";
inline constexpr char kCorrectionStock[] = "correction_stock";
inline constexpr char kCorrectionManuelle[] = "correction_manuelle";
inline constexpr char kTransfertMagasin[] = "transfert_magasin";
inline constexpr char kAjustement[] = "ajustement";  // has a label, no writer

// Stock sides (`origine_stock`); NULL reads as the shop.
inline constexpr char kBoutique[] = "boutique";
inline constexpr char kMagasin[] = "magasin";

// The column of a side. Only these two names ever enter statement text.
inline QString colonneStock(const QString& origine) {
    return origine == QLatin1String(kMagasin) ? QStringLiteral("stock_magasin") : QStringLiteral("stock_actuel");
}
inline QString colonneStock(bool magasin) { return colonneStock(QString::fromLatin1(magasin ? kMagasin : kBoutique)); }

// Reasons (`motif`) written as they stand.
inline constexpr char kMotifVente[] = "Vente";
inline constexpr char kMotifVenteEnAttente[] = "Vente en attente (bon de commande)";
inline constexpr char kMotifAnnulationVenteEnAttente[] = "Annulation vente en attente";
inline constexpr char kMotifRetourClient[] = "Retour client";
inline constexpr char kMotifAnnulationRetour[] = "Annulation retour";
inline constexpr char kMotifEchangeRetour[] = "Échange produit - retour";
inline constexpr char kMotifEchangeRepris[] = "Échange produit - repris";
inline constexpr char kMotifAvoirBoissonEchange[] = "Avoir boisson - échange";
inline constexpr char kMotifReceptionAppro[] = "Réception approvisionnement";
inline constexpr char kMotifCommandeDirecteMagasin[] = "Réception magasin (commande directe)";
inline constexpr char kMotifCommandeDirecte[] = "Réception commande directe";
inline constexpr char kMotifCommandeModifieeMagasin[] = "Réception magasin (commande modifiée)";
inline constexpr char kMotifCommandeModifiee[] = "Réception commande modifiée";
inline constexpr char kMotifTransfert[] = "Transfert magasin → boutique";
inline constexpr char kMotifAnnulationTransfert[] = "Annulation transfert";
inline constexpr char kMotifAnnulationRetraitDefectueux[] = "Annulation retrait défectueux";
inline constexpr char kMotifInventaireExcedent[] = "Inventaire — excédent";
inline constexpr char kMotifInventaireManquant[] = "Inventaire — manquant";
inline constexpr char kMotifCorrectionExcedent[] = "Correction du stock — excédent";
inline constexpr char kMotifCorrectionManquant[] = "Correction du stock — manquant";
inline constexpr char kMotifAnnulationCorrection[] = "Annulation correction du stock";
inline constexpr char kMotifImportDefectueux[] = "Retrait défectueux (import TOLVANE)";
// The marker of every imported row, which the duplicate cleanup looks for.
inline constexpr char kMarqueImport[] = "import TOLVANE";
// What the report of counted differences looks for in an "inventaire" reason.
inline constexpr char kFragmentManquant[] = "manquant";
inline constexpr char kFragmentExcedent[] = "excédent";

inline QString motifAnnulationCommande(qint64 approId) {
    return QStringLiteral("Annulation commande #%1").arg(approId);
}
inline QString motifInventaire(bool excedent) {
    return QString::fromUtf8(excedent ? kMotifInventaireExcedent : kMotifInventaireManquant);
}
inline QString motifCorrectionStock(bool excedent) {
    return QString::fromUtf8(excedent ? kMotifCorrectionExcedent : kMotifCorrectionManquant);
}
// "Correction stock — Retrait (manquant) (import TOLVANE)[ — caissier]".
inline QString motifImportCorrection(bool manquant, const QString& caissier) {
    QString m = QStringLiteral("Correction stock — ") +
                (manquant ? QStringLiteral("Retrait (manquant)") : QStringLiteral("Ajout (excédent)")) +
                QStringLiteral(" (import TOLVANE)");
    if (!caissier.isEmpty()) m += QStringLiteral(" — ") + caissier;
    return m;
}

// References (`reference`).
inline QString prefixeReferenceVente() { return QStringLiteral("F#"); }
inline QString referenceVente(qint64 folioId) { return prefixeReferenceVente() + QString::number(folioId); }
inline QString referenceAnnulationVente(qint64 folioId) { return QStringLiteral("ANNUL-F#%1").arg(folioId); }
inline QString referenceRetour(qint64 retourId) { return QStringLiteral("RET-%1").arg(retourId); }
inline QString referenceAnnulationRetour(qint64 groupeId) { return QStringLiteral("ANNUL-RET-%1").arg(groupeId); }
inline QString referenceEchangeProduit(qint64 echangeId) { return QStringLiteral("ECHP#%1").arg(echangeId); }
inline QString referenceEchangeBoisson(qint64 echangeId) { return QStringLiteral("ECH#%1").arg(echangeId); }
inline QString referenceAppro(qint64 approId) { return QStringLiteral("APPRO-%1").arg(approId); }
inline QString referenceAnnulationAppro(qint64 approId) { return QStringLiteral("ANNUL-APPRO-%1").arg(approId); }
inline QString referenceAnnulationTransfert(qint64 transfertId) {
    return QStringLiteral("ANNUL-TRF-%1").arg(transfertId);
}
inline QString referenceAnnulationRetrait(qint64 retraitId) { return QStringLiteral("ANNUL-DEF-%1").arg(retraitId); }
inline QString referenceInventaire(qint64 inventaireId) { return QStringLiteral("INV-%1").arg(inventaireId); }
inline QString referenceCorrection(qint64 correctionId) { return QStringLiteral("COR-%1").arg(correctionId); }
inline QString referenceAnnulationCorrection(qint64 correctionId) {
    return QStringLiteral("COR-%1-ANNUL").arg(correctionId);
}
inline QString referenceImportCorrection(const QString& operationId, const QString& produit) {
    return QStringLiteral("TOLVANE-COR-%1-%2").arg(operationId, produit);
}
inline QString referenceImportDefectueux(const QString& retraitId, const QString& produit) {
    return QStringLiteral("TOLVANE-DEF-%1-%2").arg(retraitId, produit);
}

// The journal's display label of a type; types without a label show as stored.
inline QString libelleType(const QString& type) {
    if (type == QLatin1String(kEntree)) return QStringLiteral("Entrée");
    if (type == QLatin1String(kSortie)) return QStringLiteral("Sortie");
    if (type == QLatin1String(kDefectueux)) return QStringLiteral("Défectueux");
    if (type == QLatin1String(kInventaire)) return QStringLiteral("Inventaire");
    if (type == QLatin1String(kAjustement)) return QStringLiteral("Ajustement");
    return type;
}

}  // namespace mouvements
