#pragma once
// Printers for the tests built over a real one: ImprimanteDeleguee hands every operation to the
// printer given, so a test overrides only the one it watches; ImprimanteGuettee shows `lecture`
// every settings record its user reads and answers the one to use, so a test can hold a pass there
// or act at a chosen read. The tickets, the drawer and the tests stay the real printer's, with its
// own settings.

#include "services/impression/imprimante_ticket.h"

#include <functional>
#include <utility>

namespace testsupport {

class ImprimanteDeleguee : public ImprimanteTicket {
public:
    explicit ImprimanteDeleguee(ImprimanteTicket& reelle) : reelle_(reelle) {}

    TicketPrinterConfig config() override { return reelle_.config(); }
    void invaliderConfig() override { reelle_.invaliderConfig(); }
    ResultatImpression ouvrirTiroir() override { return reelle_.ouvrirTiroir(); }
    ResultatImpression testerFactureSecondaire(const QString& nom, const QDateTime& t) override {
        return reelle_.testerFactureSecondaire(nom, t);
    }
    ResultatImpression imprimer(const DocumentTicket& ticket) override { return reelle_.imprimer(ticket); }

private:
    ImprimanteTicket& reelle_;
};

class ImprimanteGuettee final : public ImprimanteDeleguee {
public:
    using Lecture = std::function<TicketPrinterConfig(TicketPrinterConfig)>;
    ImprimanteGuettee(ImprimanteTicket& reelle, Lecture lecture)
        : ImprimanteDeleguee(reelle), lecture_(std::move(lecture)) {}

    TicketPrinterConfig config() override { return lecture_(ImprimanteDeleguee::config()); }

private:
    Lecture lecture_;
};

}  // namespace testsupport
