package com.tevo.broker.bench;

import com.tevo.broker.bench.Harness.Body;
import com.tevo.broker.config.webadmin.WebAdminBrokerProxy;
import com.tevo.broker.standin.StandinControl;

/**
 * The measured loops. Each body has its own loop, so that its call site sees one receiver class
 * and the JIT adds no dispatch of its own; every result is folded into the body's answer.
 */
final class Calls {
    private Calls() {}

    static long folded(boolean answer) { return answer ? 1 : 0; }

    static long folded(String answer) { return answer == null ? 0 : answer.length(); }

    static long folded(String[] answer) {
        return answer == null
            ? 0
            : answer.length + folded(answer.length == 0 ? null : answer[answer.length - 1]);
    }

    static Body role(EmptyFloor floor, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body role(JniFloor floor, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body role(JavaAnswers java, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(java.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body role(WebAdminBrokerProxy proxy, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(proxy.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body brokerEG(EmptyFloor floor, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body brokerEG(JniFloor floor, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body brokerEG(WebAdminBrokerProxy proxy, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(proxy._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body dataCapture(EmptyFloor floor, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body dataCapture(JniFloor floor, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body dataCapture(WebAdminBrokerProxy proxy, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(proxy._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body bypass(EmptyFloor floor, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body bypass(JniFloor floor, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body bypass(JavaAnswers java, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(java.processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body bypass(WebAdminBrokerProxy proxy, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(proxy._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body role(PhysicalFloor floor, String data, String user, boolean generic) {
        if (generic) {
            return n -> {
                long sum = 0;
                for (int i = 0; i < n; i++) {
                    sum += folded(floor.getGenericWebUserRole(data, user));
                }
                return sum;
            };
        }
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body brokerEG(PhysicalFloor floor, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body dataCapture(PhysicalFloor floor, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body bypass(PhysicalFloor floor, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body role(PlatformFloor floor, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body brokerEG(PlatformFloor floor, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body dataCapture(PlatformFloor floor, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body bypass(PlatformFloor floor, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    static Body role(JvmLimitFloor floor, String data, String user) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor.getWebUserRole(data, user));
            }
            return sum;
        };
    }

    static Body brokerEG(JvmLimitFloor floor, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isBrokerEGReadAuthorized(args[0], args[1], args[2], args[3]));
            }
            return sum;
        };
    }

    static Body dataCapture(JvmLimitFloor floor, String resource) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._isDataCaptureReadAuthorized(resource));
            }
            return sum;
        };
    }

    static Body bypass(JvmLimitFloor floor, int type, String[] args) {
        return n -> {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += folded(floor._processWebByPassRequest(type, args[0], args[1], args[2]));
            }
            return sum;
        };
    }

    /** The body with the trace gate open for the length of each run. */
    static Body traced(Body body) {
        return n -> {
            StandinControl.setLogFilter(Scenario.TRACE);
            try {
                return body.run(n);
            } finally {
                StandinControl.setLogFilter(Scenario.QUIET);
            }
        };
    }
}
