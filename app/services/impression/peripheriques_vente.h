#pragma once
// What the till asks of the post's devices: the settings that shape the sale screen, the customer
// display, the weighed-article label decoder and the scale. The till holds one of these and calls it
// off the UI thread (the display and the scale may wait on a serial port); `decoderEtiquette` is
// pure and runs where it is called. PeripheriquesPoste is the post's own, over its ticket printer
// object, whose settings it reads; tests put a fake in its place.

#include "platform/montant.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/resultats_peripheriques.h"

#include <QString>

#include <optional>

// The device settings that the till reads, copied once when the screen loads.
struct ReglagesVentePoste {
    bool codebarreActif = false;                            // tp_codebarre_actif
    QString codebarreMode = QStringLiteral("preparation");  // tp_codebarre_mode: "direct" adds at once
    bool balanceActive = false;                             // tp_balance_actif
    bool etiquettePeseeActive = false;                      // tp_etiq_pesee_actif
    QString etiquettePeseeType = QStringLiteral("poids");   // tp_etiq_pesee_type: "poids" or "montant"
    qint64 afficheurLargeur = 20;                           // tp_aff_largeur
    bool tpePiloteActif = false;                            // tp_tpe_pilote_actif
    bool reporterTicketsSurPc = true;                       // tp_reporter_tickets_pc
    bool reporterFacturesSurPc = false;                     // tp_reporter_factures_pc
};

// A decoded weighed-article label: the scale's product code (leading zeros kept) and the value.
struct LectureBalance {
    QString message;
    bool ok = false;
    std::optional<double> poids;  // kilograms (or the scale's unit), on success
};

class PeripheriquesVente {
public:
    virtual ~PeripheriquesVente() = default;
    // The post's settings (they may be read from the preferences store).
    virtual ReglagesVentePoste charger() = 0;
    // A scanned code as a weighed label under the settings read by the last `charger`; nothing when
    // it is not one.
    virtual std::optional<EtiquettePesee> decoderEtiquette(const QString& code) const = 0;
    // Two lines for the customer display; errors are the display's own business.
    virtual void afficheur(const QString& ligne1, const QString& ligne2, bool centrer,
                           std::optional<Montant> montant) = 0;
    // One reading of the scale (bounded in time).
    virtual LectureBalance lireBalance() = 0;
    // The drawer pulse; a failure is the drawer's own business.
    virtual void ouvrirTiroir() = 0;
    // The card amount to the payment terminal, and its answer (bounded in time).
    virtual ResultatTpe envoyerMontantTpe(Montant montant) = 0;
    // The receipt printer and drawer that the sale's tickets and the after-payment steps use.
    virtual ImprimanteTicket& imprimante() = 0;
};

// The post's devices over the receipt printer object given: its drawer and tickets, and the display,
// scale and terminal driven with its settings (so a save on the devices page reaches them with the
// printer's next read).
class PeripheriquesPoste final : public PeripheriquesVente {
public:
    explicit PeripheriquesPoste(ImprimanteTicket& imprimante) : imprimante_(&imprimante) {}

    ReglagesVentePoste charger() override;
    std::optional<EtiquettePesee> decoderEtiquette(const QString& code) const override;
    void afficheur(const QString& ligne1, const QString& ligne2, bool centrer, std::optional<Montant> montant) override;
    LectureBalance lireBalance() override;
    void ouvrirTiroir() override;
    ResultatTpe envoyerMontantTpe(Montant montant) override;
    ImprimanteTicket& imprimante() override { return *imprimante_; }

    // The devices page's tests: the shop name and "BIENVENUE !" on the display, one scale reading.
    ResultatImpression testerAfficheur(const QString& nomBoutique);
    ResultatTestBalance testerBalance();
    // Closes the display ports left open between frames (the main window closes while a user is
    // signed in). They belong to the process, not to one post object.
    static void fermerPortsAfficheur();

private:
    ImprimanteTicket* imprimante_;
};
