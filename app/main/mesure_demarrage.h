#pragma once
// Bench mode of the program (TOLVANE_BENCH=1): measures the time from the process start to the first
// frame of the login screen and, when TOLVANE_BENCH_LOGIN and TOLVANE_BENCH_MDP are set, signs in by
// itself and measures the time from the successful sign-in to the main page drawn, and with
// TOLVANE_BENCH_CIBLE=caisse (a cashier's account) on to the till drawn. Each figure is a line
// "[BENCH] <name> <ms> ms" on the log; with TOLVANE_BENCH=quitter the program then ends.

class TolvaneApp;
struct ServicesApplication;

namespace mesure {

bool actif();
// Milliseconds since this process started.
double msDepuisLancement();
// `sv` lives as long as the program (the start-up's services).
void suivre(TolvaneApp* racine, const ServicesApplication& sv);

}  // namespace mesure
