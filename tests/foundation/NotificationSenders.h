#pragma once

// Two distinct sender addresses for notification tests.
inline const char notificationSenders[2] = {};
inline const void *const senderA = &notificationSenders[0];
inline const void *const senderB = &notificationSenders[1];
