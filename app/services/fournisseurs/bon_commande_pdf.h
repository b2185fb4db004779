#pragma once
// The document of one supplier order, A4 or A5 (A5 only when the invoice format is exactly "A5"): a
// priced order "COMMANDE" when its total is above 0, otherwise the approval form "BON DE COMMANDE"
// that the supplier fills in and signs. Reads nothing from the database; keeps no state.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

#include <optional>

struct ConfigCave;
struct StockAppro;

class BonCommandePdf {
public:
    BonCommandePdf() = delete;
    // An order date that is missing or does not read prints as nothing beside the number. Throws
    // ErreurMetier when the document cannot be written.
    static QByteArray generer(const StockAppro& appro, const ConfigCave& config);
    // The Base64 image, else the image file at `logoUrl`; nothing when neither reads.
    static std::optional<QImage> _chargerLogo(const QString& logoData, const QString& logoUrl);
    // "#,##0.##" in French: at most two decimals, a decimal comma, thousands grouped.
    static QString _nfQ(double quantite);
};
