/*
 * Moves the device settings between a TicketPrinterConfig and the preferences store through one
 * table that pairs each key with a pointer to the member it fills. Loading asks for all the keys
 * in one call, matches the answers to the table by index and converts each one according to the
 * member's C++ type. Saving walks the same table and hands over all the pairs in one call. A value
 * that cannot be converted throws ErreurMetier with its key in the message, so a caller never
 * receives a half-loaded record.
 */
#include "services/impression/ticket_printer_config.h"

#include "platform/erreurs.h"
#include "platform/preferences.h"

#include <QMetaType>
#include <QVariant>

#include <array>
#include <variant>

namespace {

using T = TicketPrinterConfig;
using Membre = std::variant<bool T::*, QString T::*, qint64 T::*, double T::*>;

// One row of the table. A new setting needs its row and the array size raised with it, since a
// slot left without a row would hold a null key. A member of a fifth type needs its own
// alternative in Membre and its own branch in charger().
struct ChampConfig {
    const char* cle;
    Membre membre;
};

// The 66 keys in their fixed order: the order of the reads and of the writes.
const std::array<ChampConfig, 66> kChamps{{
    {"tp_actif", &T::actif},
    {"tp_type", &T::typeConnexion},
    {"tp_ip", &T::wifiIp},
    {"tp_port", &T::wifiPort},
    {"tp_bt_addr", &T::bluetoothAdresse},
    {"tp_bt_nom", &T::bluetoothNom},
    {"tp_usb", &T::usbImprimante},
    {"tp_format", &T::formatPapier},
    {"tp_coupure", &T::coupureAuto},
    {"tp_taille_escpos", &T::tailleTicketEscPos},
    {"tp_pdf_police", &T::pdfPolice},
    {"tp_pdf_taille", &T::pdfTaille},
    {"tp_pdf_marge_mm", &T::pdfMargeMm},
    {"tp_pdf_marge_droite_mm", &T::pdfMargeDroiteMm},
    {"tp_pdf_marge_haut_mm", &T::pdfMargeHautMm},
    {"tp_pied", &T::piedTicket},
    {"tp_hotel_nom", &T::boutiqueNom},
    {"tp_hotel_tel", &T::hotelTelephone},
    {"tp_hotel_adr", &T::hotelAdresse},
    {"tp_devise", &T::devise},
    {"tp_tir_actif", &T::tiroirActif},
    {"tp_tir_via_imp", &T::tiroirViaImprimante},
    {"tp_tir_port", &T::tiroirPort},
    {"tp_aff_actif", &T::afficheurActif},
    {"tp_aff_port", &T::afficheurPort},
    {"tp_aff_baud", &T::afficheurBaud},
    {"tp_aff_largeur", &T::afficheurLargeur},
    {"tp_aff_saut_auto", &T::afficheurSautAuto},
    {"tp_aff_proto", &T::afficheurProtocole},
    {"tp_aff_cmd_taille", &T::afficheurCmdTailleL1},
    {"tp_aff_cmd_reset", &T::afficheurCmdTailleReset},
    {"tp_aff_numerique_seul", &T::afficheurNumeriqueSeul},
    {"tp_aff_nombre_chiffres", &T::afficheurNombreChiffres},
    {"tp_facture_secondaire", &T::factureSecondaireImprimante},
    {"tp_facture_secondaire_format", &T::factureSecondaireFormat},
    {"tp_reporter_tickets_pc", &T::reporterTicketsSurPc},
    {"tp_reporter_factures_pc", &T::reporterFacturesSurPc},
    {"tp_codebarre_actif", &T::codebarreActif},
    {"tp_codebarre_mode", &T::codebarreMode},
    {"tp_balance_actif", &T::balanceActive},
    {"tp_balance_port", &T::balancePort},
    {"tp_balance_baud", &T::balanceBaud},
    {"tp_balance_protocole", &T::balanceProtocole},
    {"tp_balance_pattern", &T::balancePattern},
    {"tp_balance_unite", &T::balanceUnite},
    {"tp_etiq_pesee_actif", &T::etiquettePeseeActive},
    {"tp_etiq_pesee_prefixe", &T::etiquettePeseePrefixe},
    {"tp_etiq_pesee_code_pos", &T::etiquettePeseeCodePos},
    {"tp_etiq_pesee_code_longueur", &T::etiquettePeseeCodeLongueur},
    {"tp_etiq_pesee_valeur_pos", &T::etiquettePeseeValeurPos},
    {"tp_etiq_pesee_valeur_longueur", &T::etiquettePeseeValeurLongueur},
    {"tp_etiq_pesee_type", &T::etiquettePeseeType},
    {"tp_tpe_actif", &T::tpeActif},
    {"tp_tpe_nom", &T::tpeNom},
    {"tp_tpe_confirmation", &T::tpeConfirmationAvantValidation},
    {"tp_tpe_pilote_actif", &T::tpePiloteActif},
    {"tp_tpe_connexion", &T::tpeConnexion},
    {"tp_tpe_port", &T::tpePort},
    {"tp_tpe_baud", &T::tpeBaud},
    {"tp_tpe_ip", &T::tpeIp},
    {"tp_tpe_ip_port", &T::tpeIpPort},
    {"tp_tpe_gabarit", &T::tpeGabaritCommande},
    {"tp_tpe_mot_approuve", &T::tpeMotApprouve},
    {"tp_tpe_mot_refuse", &T::tpeMotRefuse},
    {"tp_tpe_timeout", &T::tpeTimeoutSecondes},
    {"tp_tpe_sdk_lien", &T::tpeSdkLien},
}};

// Marked noreturn so that lireBooleen() can end on this call without returning a value.
[[noreturn]] void typeInattendu(const char* cle) {
    throw ErreurMetier(QStringLiteral("Réglage « %1 » illisible : valeur d'un autre type").arg(QLatin1String(cle)));
}

// The store keeps scalars as text; a list or a structure is never a scalar field.
QString scalaire(const QVariant& v, const char* cle) {
    const int id = v.metaType().id();
    // These types are refused before toString(), which would quietly convert some of them: a list
    // of one string becomes that string.
    if (id == QMetaType::QStringList || id == QMetaType::QVariantList || id == QMetaType::QVariantMap ||
        id == QMetaType::QByteArray)
        typeInattendu(cle);
    return v.toString();
}

// Takes a real boolean or its text, whatever the case and the blanks around it: " TRUE " and "1"
// are true. Other text, the empty one included, throws instead of counting as false.
bool lireBooleen(const QVariant& v, const char* cle) {
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    const QString t = scalaire(v, cle).trimmed().toLower();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    typeInattendu(cle);
}

// The whole text must be an integer: "9600" is read, while "9600 bauds" or an empty text throws.
qint64 lireEntier(const QVariant& v, const char* cle) {
    bool ok = false;
    const qint64 n = scalaire(v, cle).trimmed().toLongLong(&ok);
    if (!ok) typeInattendu(cle);
    return n;
}

double lireReel(const QVariant& v, const char* cle) {
    bool ok = false;
    const double d = scalaire(v, cle).trimmed().toDouble(&ok);
    if (!ok) typeInattendu(cle);
    return d;
}

}  // namespace

TicketPrinterConfig TicketPrinterConfig::charger() {
    QStringList cles;
    cles.reserve(int(kChamps.size()));
    for (const ChampConfig& c : kChamps) cles << QLatin1String(c.cle);
    // The values are paired with kChamps by position alone, so the answer must hold one entry per
    // key, in the order asked, with an invalid QVariant for an absent key.
    const QList<QVariant> valeurs = preferences::lirePlusieurs(cles);

    // Starts from the member defaults of the struct, which the loop overwrites only for the keys
    // that are present.
    TicketPrinterConfig r;
    for (size_t i = 0; i < kChamps.size(); ++i) {
        const QVariant& v = valeurs.at(qsizetype(i));
        if (!v.isValid()) continue;  // absent: the default stays
        const char* cle = kChamps[i].cle;
        // The lambda is compiled once for each member type in Membre. The "if constexpr" drops the
        // branches of the other types, whose assignments, such as a QString into a bool, would not
        // compile.
        std::visit(
            [&](auto membre) {
                using M = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<M, bool>)
                    r.*membre = lireBooleen(v, cle);
                else if constexpr (std::is_same_v<M, qint64>)
                    r.*membre = lireEntier(v, cle);
                else if constexpr (std::is_same_v<M, double>)
                    r.*membre = lireReel(v, cle);
                else
                    r.*membre = scalaire(v, cle);  // taken as stored, not trimmed
            },
            kChamps[i].membre);
    }
    return r;
}

// Fields still at their default are written too, so a default changed later in the struct no
// longer reaches a post that has saved its settings.
void TicketPrinterConfig::sauvegarder() const {
    QList<QPair<QString, QVariant>> ecritures;
    ecritures.reserve(qsizetype(kChamps.size()));
    for (const ChampConfig& c : kChamps)
        std::visit(
            [&](auto membre) {
                // fromValue() keeps the member's own type in the QVariant, so a bool goes out as a
                // bool and a port as a 64-bit integer.
                ecritures.append({QLatin1String(c.cle), QVariant::fromValue(this->*membre)});
            },
            c.membre);
    // A refused write is raised as an exception naming the preferences file, since the method has
    // no return value to carry it.
    if (!preferences::ecrirePlusieurs(ecritures))
        throw ErreurMetier(QStringLiteral("Enregistrement des réglages des périphériques impossible (%1)")
                               .arg(preferences::fichier()));
}
