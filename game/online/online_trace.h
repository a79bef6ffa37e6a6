// A line on standard error at a delivery's moments, when GLISSARA_ONLINE_TRACE is set (benchmarks
// set it), so that the two devices' lines can be put side by side: "online: release end E delivery
// D at MS" on the thrower's device as its stone sets off; on the other device "online: playing end
// E delivery D at MS" as it starts to play that delivery on its screens and "online: stone end E
// delivery D at MS" as the stone sets off there. MS is the platform's real clock, which two
// programs on one machine share; E and D count from 1, as the match log does. Once that delivery
// is at rest there, "online: waited end E delivery D for MS": how long its ticks stood waiting for
// sweeping not yet come. A game without the variable writes nothing.
#pragma once

void TraceOnlineDelivery(const char* moment, int end, int delivery);
void TraceOnlineWait(int end, int delivery, long long ms);
