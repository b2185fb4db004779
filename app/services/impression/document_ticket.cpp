// Each kind of roll ticket to its ESC/POS builder (tickets_escpos.h) and its roll PDF builder, with the
// settings given.

#include "services/impression/document_ticket.h"

#include "services/caisse/arret_caisse_ticket_pdf.h"
#include "services/commandes/bon_commande_vente_pdf.h"
#include "services/vente/recu_vente_ticket_pdf.h"
#include "services/impression/pages_de_test.h"
#include "services/impression/tickets_escpos.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"
#include "services/retours/tickets_retours_pdf.h"

#include <utility>

namespace {

// Gathers several lambdas into one object that std::visit can call. The using declaration brings
// the inherited call operators into one overload set; without it a call would be ambiguous between
// the bases.
template <class... F>
struct Genres : F... {
    using F::operator()...;
};
// Lets Genres{...} deduce its base types from the lambdas, whose types cannot be written out by
// name.
template <class... F>
Genres(F...) -> Genres<F...>;

}  // namespace

// The arguments are taken by value and moved into the variant, so the ticket owns its data and
// does not depend on the caller's objects. These first four kinds are stored bare because their
// builders take no separate shop record.
DocumentTicket::DocumentTicket(RecuVenteData recu) : contenu_(std::move(recu)) {}
DocumentTicket::DocumentTicket(BonCommandeVenteData bon) : contenu_(std::move(bon)) {}
DocumentTicket::DocumentTicket(RetourTicketData retour) : contenu_(std::move(retour)) {}
DocumentTicket::DocumentTicket(EchangeTicketData echange) : contenu_(std::move(echange)) {}
// From here on the shop record is stored beside the data, because the builders of these kinds need
// it for the header. AvecBoutique<T> is a distinct type for each T, which is what lets the
// visitors tell these kinds apart.
DocumentTicket::DocumentTicket(Avoir avoir, ConfigCave boutique)
    : contenu_(AvecBoutique<Avoir>{std::move(avoir), std::move(boutique)}) {}
DocumentTicket::DocumentTicket(ArretCaisseTicketData arret, ConfigCave boutique)
    : contenu_(AvecBoutique<ArretCaisseTicketData>{std::move(arret), std::move(boutique)}) {}
DocumentTicket::DocumentTicket(AvoirBoissonConsignation consignation, ConfigCave boutique)
    : contenu_(AvecBoutique<AvoirBoissonConsignation>{std::move(consignation), std::move(boutique)}) {}
DocumentTicket::DocumentTicket(DeconsignationReimpression retrait, ConfigCave boutique)
    : contenu_(AvecBoutique<DeconsignationReimpression>{std::move(retrait), std::move(boutique)}) {}
DocumentTicket::DocumentTicket(EchangeBoissonReimpression echange, ConfigCave boutique)
    : contenu_(AvecBoutique<EchangeBoissonReimpression>{std::move(echange), std::move(boutique)}) {}

DocumentTicket DocumentTicket::test(QString nomBoutique, QDateTime maintenant) {
    // Test is a private type, so this factory is the way for outside code to get such a ticket.
    // The time is kept as given, which means a later rendering still shows the moment passed in
    // and not the moment of printing.
    return DocumentTicket(Contenu(Test{std::move(nomBoutique), std::move(maintenant)}));
}

// std::visit picks the lambda matching the stored kind. A new kind needs an alternative in
// Contenu, a way to construct it, and a branch both here and in pdf; without a branch that accepts
// it the visit does not compile. The branches must also share one return type. Rendering leaves
// the ticket unchanged, so the same value can be rendered again with other settings.
QByteArray DocumentTicket::escpos(const TicketPrinterConfig& c) const {
    return std::visit(
        Genres{
            [&](const RecuVenteData& r) { return ticketsescpos::construireVente(r, c); },
            [&](const BonCommandeVenteData& b) { return ticketsescpos::construireBonCommandeVente(b, c); },
            [&](const RetourTicketData& r) { return ticketsescpos::construireRetour(r, c); },
            [&](const EchangeTicketData& e) { return ticketsescpos::construireEchange(e, c); },
            [&](const AvecBoutique<Avoir>& a) { return ticketsescpos::construireAvoir(a.donnees, a.boutique, c); },
            [&](const AvecBoutique<ArretCaisseTicketData>& a) {
                // The wrapper is opened here: the builder receives the data and the shop as two
                // arguments, followed by the whole settings object.
                return ticketsescpos::construireArretCaisse(a.donnees, a.boutique, c);
            },
            [&](const AvecBoutique<AvoirBoissonConsignation>& a) {
                return ticketsescpos::construireConsignation(a.donnees, a.boutique, c);
            },
            [&](const AvecBoutique<DeconsignationReimpression>& d) {
                return ticketsescpos::construireDeconsignation(d.donnees, d.boutique, c);
            },
            [&](const AvecBoutique<EchangeBoissonReimpression>& e) {
                return ticketsescpos::construireEchangeBoisson(e.donnees, e.boutique, c);
            },
            [&](const Test& t) { return ticketsescpos::construireTest(t.nomBoutique, c, t.maintenant); },
        },
        contenu_);
}

// Unlike escpos, which hands the whole settings object to its builders, most branches here pass
// the settings one by one, and the builders do not share one parameter list. Check the order
// against the builder when editing a call: neighbouring values such as the margins could be
// swapped without a compile error if their types convert. The printer test alone receives the
// settings whole.
QByteArray DocumentTicket::pdf(const TicketPrinterConfig& c) const {
    return std::visit(
        Genres{
            [&](const RecuVenteData& r) {
                // Among the calls that pass settings singly, this is the only one giving the right
                // margin, and it comes before the footer.
                return genererVenteTicketPdf(r, c.formatPapier, c.pdfMargeDroiteMm, c.piedTicket, c.pdfPolice,
                                             c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            },
            [&](const BonCommandeVenteData& b) {
                // No footer is passed for an order slip, so piedTicket has no effect through this
                // call.
                return genererBonCommandeVenteTicketPdf(b, c.formatPapier, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                        c.pdfTaille);
            },
            [&](const RetourTicketData& r) {
                return retour_ticket_pdf::genererRetourTicketPdf(r, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                                 c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            },
            [&](const EchangeTicketData& e) {
                return echange_produit_ticket_pdf::genererEchangeProduitTicketPdf(
                    e, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            },
            [&](const AvecBoutique<Avoir>& a) {
                return avoir_ticket_pdf::genererAvoirTicketPdf(a.donnees, a.boutique, c.formatPapier, c.piedTicket,
                                                               c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                               c.pdfTaille);
            },
            [&](const AvecBoutique<ArretCaisseTicketData>& a) {
                // The closing takes neither pdfPolice nor pdfTaille: changing the font or text
                // size in the settings does not reach it from here.
                return arret_caisse_ticket_pdf::genererArretCaisseTicketPdf(
                    a.donnees, a.boutique, c.formatPapier, c.piedTicket, c.pdfMargeHautMm, c.pdfMargeMm);
            },
            [&](const AvecBoutique<AvoirBoissonConsignation>& a) {
                return avoir_boisson_ticket_pdf::genererConsignationTicketPdf(
                    a.donnees, a.boutique, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                    c.pdfTaille);
            },
            [&](const AvecBoutique<DeconsignationReimpression>& d) {
                return avoir_boisson_ticket_pdf::genererDeconsignationTicketPdf(
                    d.donnees, d.boutique, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                    c.pdfTaille);
            },
            [&](const AvecBoutique<EchangeBoissonReimpression>& e) {
                return avoir_boisson_ticket_pdf::genererEchangeTicketPdf(e.donnees, e.boutique, c.formatPapier,
                                                                         c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
                                                                         c.pdfMargeMm, c.pdfTaille);
            },
            [&](const Test& t) { return pagesdetest::construireTicketPdf(t.nomBoutique, c, t.maintenant); },
        },
        contenu_);
}
