package com.tevo.broker.bench;

import java.util.HashMap;
import java.util.Map;
import java.util.TreeMap;

/** The answers of getWebUserRole and _processWebByPassRequest as plain Java would give them. */
final class JavaAnswers {
    private static final String GENERIC = "*";

    private final Map<String, Map<String, String>> rolesBySection = new HashMap<>();
    private final Map<Integer, TreeMap<String, String>> bypassAnswers = new HashMap<>();

    void setRole(String section, String user, String role) {
        rolesBySection.computeIfAbsent(section, s -> new HashMap<>()).put(user, role);
    }

    void setBypassAnswer(int type, String[] flatPairs) {
        TreeMap<String, String> answer = new TreeMap<>();
        for (int i = 0; i + 1 < flatPairs.length; i += 2) {
            answer.put(flatPairs[i], flatPairs[i + 1]);
        }
        bypassAnswers.put(type, answer);
    }

    /** The user's role, else the generic entry's; the generic role stands for the user. */
    String getWebUserRole(String data, String userName) {
        Map<String, String> roles = rolesBySection.getOrDefault(data, Map.of());
        String role = roles.get(userName);
        if (role == null || role.isEmpty()) {
            role = roles.get(GENERIC);
        }
        if (role == null) {
            return "";
        }
        return role.equals(GENERIC) ? userName : role;
    }

    String[] processWebByPassRequest(int type, String first, String second, String third) {
        TreeMap<String, String> answer = bypassAnswers.getOrDefault(type, new TreeMap<>());
        String[] flat = new String[2 * answer.size()];
        int i = 0;
        for (Map.Entry<String, String> entry : answer.entrySet()) {
            flat[i++] = entry.getKey();
            flat[i++] = entry.getValue();
        }
        return flat;
    }
}
