#pragma once
// The shop's logo on the sale documents. The caller passes the two sources of the shop
// configuration (`ConfigCave::logoData`, the image file in standard Base64, and
// `ConfigCave::logoUrl`, the path of an image file on this post), and only when the switch of its
// kind of document is on (`logoSurTickets` for the roll-paper ticket and order slip, `logoSurPdf`
// for the A4/A5 invoice). The stored Base64 logo wins; the path is tried only when there is no
// usable stored logo. It never fails: a bad source writes one line "<module>: logo_data invalide :
// …" or "<module>: logo introuvable (<path>) : …" and the document goes on without a logo.
//
//     if (config.logoSurPdf)
//         if (auto logo = chargerLogo(config.logoData, config.logoUrl, QStringLiteral("recu_vente_pdf")))
//             entete.push_back(pdf::image(*logo, 50));

#include <QImage>
#include <QString>

#include <optional>

// `module`: the document module's name, which starts the diagnostic lines.
std::optional<QImage> chargerLogo(const QString& logoData, const QString& logoUrl, const QString& module);
