// The saved match "save.csd": writing it with noised integers, reading and checking it.
#include "files/saved_match.h"

#include <cmath>
#include <cstring>

#include "files/data_path.h"
#include "rules/sheet_math.h"

static const WCHAR kSavedMatchFile[] = u"save.csd";

// Float offsets of the fields, in floats.
enum : int {
    kDateField = 0,  // year, month, day, hour, minute, second
    kEndCountField = 6,
    kCurrentEndField = 7,
    kFirstTeamField = 8,
    kDeliveryField = 9,
    kInPlayField = 10,
    kSpinFrameField = 26,
    kXField = 42,
    kYField = 58,
    kTeamField = 74,
    kEndPointsField = 90,
};

float NoisedValue(int32_t value, RandomState* random) {
    float fraction = 0.0f;
    const float weights[5] = {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};
    for (float weight : weights) fraction = fraction + (float)(RandomNext(random) % 10) * weight;
    float noised = (float)value + fraction;
    // Near a large integer such as the year a fraction above about 0.99994 rounds the float up to
    // the next integer; the field keeps the largest float below it instead.
    if (TruncToInt(noised) != value) noised = std::nextafter((float)value + 1.0f, (float)value);
    return noised;
}

static void PutFloat(uint8_t* bytes, int field, float value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    uint8_t* p = bytes + 4 * field;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static float GetFloat(const uint8_t* bytes, int field) {
    const uint8_t* p = bytes + 4 * field;
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float value;
    std::memcpy(&value, &v, 4);
    return value;
}

void EncodeSavedMatch(const SavedMatchRecord& r, RandomState* random, uint8_t* bytes) {
    const int32_t date[6] = {r.year, r.month, r.day, r.hour, r.minute, r.second};
    for (int i = 0; i < 6; i++) PutFloat(bytes, kDateField + i, NoisedValue(date[i], random));
    PutFloat(bytes, kEndCountField, NoisedValue(r.endCount, random));
    PutFloat(bytes, kCurrentEndField, NoisedValue(r.currentEnd, random));
    PutFloat(bytes, kFirstTeamField, NoisedValue(r.firstTeam, random));
    PutFloat(bytes, kDeliveryField, NoisedValue(r.deliveryNumber, random));
    for (int i = 0; i < kStoneCount; i++) PutFloat(bytes, kInPlayField + i, NoisedValue(r.inPlay[i], random));
    for (int i = 0; i < kStoneCount; i++) PutFloat(bytes, kSpinFrameField + i, r.spinFrame[i]);
    for (int i = 0; i < kStoneCount; i++) PutFloat(bytes, kXField + i, r.x[i]);
    for (int i = 0; i < kStoneCount; i++) PutFloat(bytes, kYField + i, r.y[i]);
    for (int i = 0; i < kStoneCount; i++) PutFloat(bytes, kTeamField + i, NoisedValue(r.team[i], random));
    for (int e = 0; e < kMaxEnds; e++) {
        PutFloat(bytes, kEndPointsField + 2 * e, (float)r.endScores[e][0]);
        PutFloat(bytes, kEndPointsField + 2 * e + 1, (float)r.endScores[e][1]);
    }
}

// The stored float truncated toward zero, when it is a number whose integer lies in lo to hi.
static bool TruncatedField(float value, int32_t lo, int32_t hi, int32_t* out) {
    if (!std::isfinite(value)) return false;
    if (value <= (float)lo - 1.0f || value >= (float)hi + 1.0f) return false;
    int32_t v = (int32_t)value;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

int DecodeSavedMatch(const uint8_t* bytes, SavedMatchRecord* out) {
    SavedMatchRecord r;
    std::memset(&r, 0, sizeof r);
    // The date is shown only; a damaged one shows as a damaged number and is no reason to refuse.
    int32_t* date[6] = {&r.year, &r.month, &r.day, &r.hour, &r.minute, &r.second};
    for (int i = 0; i < 6; i++) *date[i] = TruncToInt(GetFloat(bytes, kDateField + i));

    int32_t v;
    if (!TruncatedField(GetFloat(bytes, kEndCountField), 1, kMaxEnds, &v)) return 0;
    r.endCount = (uint8_t)v;
    if (!TruncatedField(GetFloat(bytes, kCurrentEndField), 0, r.endCount - 1, &v)) return 0;
    r.currentEnd = (uint8_t)v;
    if (!TruncatedField(GetFloat(bytes, kFirstTeamField), 0, 1, &v)) return 0;
    r.firstTeam = (uint8_t)v;
    if (!TruncatedField(GetFloat(bytes, kDeliveryField), 1, kStoneCount, &v)) return 0;
    r.deliveryNumber = (uint8_t)v;

    for (int i = 0; i < kStoneCount; i++) {
        if (!TruncatedField(GetFloat(bytes, kInPlayField + i), 0, 1, &v)) return 0;
        r.inPlay[i] = (uint8_t)v;
        if (!TruncatedField(GetFloat(bytes, kTeamField + i), 0, 1, &v)) return 0;
        r.team[i] = (uint8_t)v;
        float spin = GetFloat(bytes, kSpinFrameField + i);
        float x = GetFloat(bytes, kXField + i), y = GetFloat(bytes, kYField + i);
        if (!(spin >= 0.0f && spin <= 59.9f) || !std::isfinite(x) || !std::isfinite(y)) return 0;
        if (r.inPlay[i]) {
            // Stones in play lie on the sheet and were delivered before the saved delivery.
            if (x < 0.0f || x > (float)kSheetWidth || y < 0.0f || y > (float)kSheetHeight) return 0;
            if (i >= r.deliveryNumber - 1) return 0;
        }
        r.spinFrame[i] = spin;
        r.x[i] = x;
        r.y[i] = y;
    }
    for (int e = 0; e < kMaxEnds; e++) {
        int32_t blue, red;
        if (!TruncatedField(GetFloat(bytes, kEndPointsField + 2 * e), 0, 8, &blue)) return 0;
        if (!TruncatedField(GetFloat(bytes, kEndPointsField + 2 * e + 1), 0, 8, &red)) return 0;
        if (blue != 0 && red != 0) return 0;
        if (e >= r.currentEnd && (blue != 0 || red != 0)) return 0;
        r.endScores[e][0] = (uint8_t)blue;
        r.endScores[e][1] = (uint8_t)red;
    }
    *out = r;
    return 1;
}

int ReadSavedMatchFile(SavedMatchRecord* record) {
    WCHAR path[260];
    BuildDataPath(path, kSavedMatchFile);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    uint8_t bytes[kSavedMatchBytes] = {};
    DWORD got = 0;
    BOOL ok = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    // Only a whole file is a save: a short one would resume zeros in place of the missing fields.
    if (!ok || got != sizeof bytes) return 0;
    return DecodeSavedMatch(bytes, record);
}

int WriteSavedMatch() {
    const MatchStateRecord& m = MatchState;
    RandomState random;
    RandomSeed(&random, (UINT)GetZulTime());
    SYSTEMTIME now;
    GetLocalTime(&now);
    SavedMatchRecord r;
    std::memset(&r, 0, sizeof r);
    r.year = now.wYear;
    r.month = now.wMonth;
    r.day = now.wDay;
    r.hour = now.wHour;
    r.minute = now.wMinute;
    r.second = now.wSecond;
    r.endCount = m.EndCount;
    r.currentEnd = m.CurrentEnd;
    r.firstTeam = m.FirstTeam;
    r.deliveryNumber = m.DeliveryNumber;
    for (int i = 0; i < kStoneCount; i++) {
        const Stone& s = m.Stones[i];
        // The flags are 0 or 1 in play; anything else is stored as it would be read back.
        r.inPlay[i] = (uint8_t)(s.inPlay != 0);
        r.spinFrame[i] = s.spinFrame;
        r.x[i] = s.x;
        r.y[i] = s.y;
        r.team[i] = s.team;
    }
    std::memcpy(r.endScores, m.EndScores, sizeof r.endScores);
    uint8_t bytes[kSavedMatchBytes];
    EncodeSavedMatch(r, &random, bytes);

    WCHAR path[260];
    BuildDataPath(path, kSavedMatchFile);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportFailedWrite(path);
        return 0;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, sizeof bytes, &written, nullptr) && written == sizeof bytes;
    ok = CloseHandle(file) && ok;
    if (!ok) ReportFailedWrite(path);
    return ok ? 1 : 0;
}

int ReadSavedMatch() {
    SavedMatchRecord r;
    if (!ReadSavedMatchFile(&r)) return 0;
    MatchStateRecord& m = MatchState;
    m.EndCount = r.endCount;
    m.CurrentEnd = r.currentEnd;
    m.FirstTeam = r.firstTeam;
    m.DeliveryNumber = r.deliveryNumber;
    m.DeliveryIndex = (uint8_t)(r.deliveryNumber - 1);
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        s.inPlay = r.inPlay[i];
        s.spinFrame = r.spinFrame[i];
        s.x = r.x[i];
        s.y = r.y[i];
        s.team = r.team[i];
    }
    std::memcpy(m.EndScores, r.endScores, sizeof m.EndScores);
    return 1;
}
