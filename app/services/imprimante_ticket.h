#pragma once
// The post's receipt printer and cash drawer as one object: the application's services own one and
// hand it to the screens and services that print tickets or open the drawer; a test builds one over
// a loopback printer. Every operation blocks (network, spooler, serial port) and never throws: it
// answers nothing on success or a French text ready to show. Screens call it with the task helper.

#include "services/resultats_peripheriques.h"
#include "services/ticket_printer_config.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <optional>

class Avoir;
struct ConfigCave;
struct RecuVenteData;
struct BonCommandeVenteData;
struct RetourTicketData;
struct EchangeTicketData;
struct ArretCaisseTicketData;
class AvoirBoissonConsignation;
struct DeconsignationReimpression;
struct EchangeBoissonReimpression;

class ImprimanteTicket {
public:
    virtual ~ImprimanteTicket() = default;

    // The post's device settings as this printer uses them. Throws when they cannot be read.
    virtual TicketPrinterConfig config() = 0;
    // The next config() reads the stored settings again (the devices page saved new ones).
    virtual void invaliderConfig() = 0;

    // Opens the cash drawer when one is configured (nothing to do counts as success).
    virtual ResultatImpression ouvrirTiroir() = 0;

    // The devices page's test prints: on the ticket printer the shop name, the time and "TEST
    // IMPRESSION"; on the document printer an A4 or A5 test page.
    virtual ResultatImpression testerImpression(const QString& nomBoutique, const QDateTime& maintenant) = 0;
    virtual ResultatImpression testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) = 0;

    // Tickets, each through the printer's road; "Impression ticket désactivée" when printing is off.
    virtual ResultatImpression imprimerVente(const RecuVenteData& recu) = 0;
    virtual ResultatImpression imprimerBonCommandeVente(const BonCommandeVenteData& bon) = 0;
    virtual ResultatImpression imprimerAvoir(const Avoir& avoir, const ConfigCave& boutique) = 0;
    virtual ResultatImpression imprimerRetour(const RetourTicketData& retour) = 0;
    virtual ResultatImpression imprimerEchange(const EchangeTicketData& echange) = 0;
    virtual ResultatImpression imprimerArretCaisse(const ArretCaisseTicketData& arret, const ConfigCave& boutique) = 0;
    virtual ResultatImpression imprimerConsignation(const AvoirBoissonConsignation& consignation,
                                                    const ConfigCave& boutique) = 0;
    virtual ResultatImpression imprimerDeconsignation(const DeconsignationReimpression& retrait,
                                                      const ConfigCave& boutique) = 0;
    virtual ResultatImpression imprimerEchangeBoisson(const EchangeBoissonReimpression& echange,
                                                      const ConfigCave& boutique) = 0;
};

// The post's own printer. Built without settings it reads the post's stored ones at the first use and
// keeps its copy until invaliderConfig() (a failed read keeps nothing, so the next use reads again);
// built with settings it keeps those for good (a loopback printer in a test, a printer chosen for one
// job). Safe from any thread.
class ImprimantePoste final : public ImprimanteTicket {
public:
    ImprimantePoste() = default;
    explicit ImprimantePoste(TicketPrinterConfig fixe) : fixe_(std::move(fixe)) {}
    ImprimantePoste(const ImprimantePoste&) = delete;
    ImprimantePoste& operator=(const ImprimantePoste&) = delete;

    TicketPrinterConfig config() override;
    void invaliderConfig() override;
    ResultatImpression ouvrirTiroir() override;
    ResultatImpression testerImpression(const QString& nomBoutique, const QDateTime& maintenant) override;
    ResultatImpression testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) override;
    ResultatImpression imprimerVente(const RecuVenteData& recu) override;
    ResultatImpression imprimerBonCommandeVente(const BonCommandeVenteData& bon) override;
    ResultatImpression imprimerAvoir(const Avoir& avoir, const ConfigCave& boutique) override;
    ResultatImpression imprimerRetour(const RetourTicketData& retour) override;
    ResultatImpression imprimerEchange(const EchangeTicketData& echange) override;
    ResultatImpression imprimerArretCaisse(const ArretCaisseTicketData& arret, const ConfigCave& boutique) override;
    ResultatImpression imprimerConsignation(const AvoirBoissonConsignation& consignation,
                                            const ConfigCave& boutique) override;
    ResultatImpression imprimerDeconsignation(const DeconsignationReimpression& retrait,
                                              const ConfigCave& boutique) override;
    ResultatImpression imprimerEchangeBoisson(const EchangeBoissonReimpression& echange,
                                              const ConfigCave& boutique) override;

private:
    std::optional<TicketPrinterConfig> fixe_;
    QMutex verrou_;
    std::optional<TicketPrinterConfig> lu_;
    // Counts the invalidations: a read that began before one does not keep its copy.
    quint64 generation_ = 0;
};
