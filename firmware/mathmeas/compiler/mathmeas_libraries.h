// Building the math and measurement libraries at start-up: every code-body
// prototype first, in a fixed order, then the libraries that read them.
#pragma once

// Once, by name, from the start-up script.
void MathMeasCreateTheMathandMeasurementLibraries();
