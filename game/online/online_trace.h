// A line on standard error at a delivery's moments, when GLISSARA_ONLINE_TRACE is set (benchmarks
// set it), so that the two devices' lines can be put side by side: "online: release end E delivery
// D at MS" on the thrower's device as its stone sets off; on the other device "online: playing end
// E delivery D at MS" as it starts to play that delivery on its screens and "online: stone end E
// delivery D at MS" as the stone sets off there. MS is the platform's real clock, which two
// programs on one machine share; E and D count from 1, as the match log does. A game without the
// variable writes nothing.
#pragma once

void TraceOnlineDelivery(const char* moment, int end, int delivery);
