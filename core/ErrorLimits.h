#pragma once

class Cliente;

// The current student's maximum error coefficient (percent) and error penalty for one course
// type: 1 learning course, 2 alphanumeric exercises, 3 speed course, 4 dictations. The student's
// own values come from his ALUMNOS row; a 0 there (or no row, or an empty column) stands for
// the centre's CONFIG COEFERROR / PENALIZA, each replaced on its own. Another course type keeps
// the values passed in, still replacing a 0 by the centre's. A penalty below 1 either way
// comes back as 1. Reads only.
void Limits_Error(int courseType, double& coefficient, int& penalty);
void Limits_Error(Cliente& cliente, int studentCode, int courseType, double& coefficient,
                  int& penalty);
