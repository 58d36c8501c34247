package com.tevo.broker.config.webadmin;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.tevo.broker.standin.StandinControl;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** getWebUserRole against a small store of the stand-in initialisation data. */
class RoleTest extends StandinFixture {
    private static final String SURROGATES = "\uD83D\uDE00\uD800x\uDC00";

    /** The common store, more users in "office", and a section "closed" without generic entry. */
    @BeforeEach
    void fillTheStore() {
        scriptRoles();
        StandinControl.setUserValue("office", "carol", "role", "");
        StandinControl.setUserValue("office", "dave", "mail", "dave@example.org");
        StandinControl.setUserValue("office", "erin", "role", "a*b");
        StandinControl.setUserValue("closed", "alice", "role", "auditor");
    }

    static Stream<Arguments> lookups() {
        return Stream.of(
                arguments("office", "alice", "admin"),
                arguments("office", "bob", "bob"),
                arguments("office", "carol", "viewer"),
                arguments("office", "dave", "viewer"),
                arguments("office", "erin", "a*b"),
                arguments("office", "frank", "viewer"),
                arguments("office", "*", "viewer"),
                arguments("office", "ALICE", "viewer"),
                arguments("open", "frank", "frank"),
                arguments("open", "", ""),
                arguments("open", "*", "*"),
                arguments("open", SURROGATES, SURROGATES),
                arguments("open", "a\u0000b", "a\u0000b"),
                arguments("closed", "alice", "auditor"),
                arguments("closed", "frank", ""),
                arguments("nowhere", "alice", ""));
    }

    @ParameterizedTest(name = "[{0}] {1} -> \"{2}\"")
    @MethodSource("lookups")
    void theRoleIsTheStoresWithTheGenericRoleMappedToTheUserName(
            String data, String user, String role) {
        String answer = proxy.getWebUserRole(data, user);
        assertNotNull(answer);
        assertEquals(role, answer);
        traceOn();
        assertEquals(role, proxy.getWebUserRole(data, user));
    }

    @Test
    void aGenericRoleAfterAMissedUserIsTracedStepByStep() {
        traceOn();
        assertEquals("frank", proxy.getWebUserRole("open", "frank"));
        assertEquals(
                List.of(
                        "writeEntry token=t1 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t1 " + quoted(TO_KEL_WSTRING) + " \"frank\"",
                        "writeEntry token=t2 " + quoted(TO_KEL_WSTRING),
                        "FastExit token=t2 " + quoted(TO_KEL_WSTRING) + " \"open\"",
                        "FastEntry token=t3 " + quoted(ROLE) + " \"open\" \"frank\"",
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"looked up user; exists\" \"frank\" false",
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"looked up generic; exists\" true",
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"role is generic; mapping username to role\" \"frank\"",
                        "FastExit token=t3 " + quoted(ROLE) + " \"frank\""),
                tracedLines());
    }

    @Test
    void aUsersOwnRoleIsTracedWithoutAGenericLookup() {
        traceOn();
        assertEquals("admin", proxy.getWebUserRole("office", "alice"));
        List<String> lines = tracedLines();
        assertEquals(
                List.of(
                        "FastEntry token=t3 " + quoted(ROLE) + " \"office\" \"alice\"",
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"looked up user; exists\" \"alice\" true",
                        "FastExit token=t3 " + quoted(ROLE) + " \"admin\""),
                lines.subList(4, lines.size()));
    }

    @Test
    void whatFailedLookupsLeftInTheRoleValueIsTracedWhileTheAnswerIsEmpty() {
        StandinControl.setMissValue("left over");
        traceOn();
        String answer = proxy.getWebUserRole("closed", "frank");
        assertEquals("", answer);
        List<String> lines = tracedLines();
        assertEquals(
                List.of(
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"looked up user; exists\" \"frank\" false",
                        "FastTrace token=t3 " + quoted(ROLE)
                                + " \"looked up generic; exists\" false",
                        "FastExit token=t3 " + quoted(ROLE) + " \"left over\""),
                lines.subList(5, lines.size()));
    }

    @Test
    void aNullArgumentIsRefusedNamingIt() {
        traceOn();
        NullPointerException noData =
                assertThrows(NullPointerException.class, () -> proxy.getWebUserRole(null, "u"));
        assertEquals("getWebUserRole: data is null", noData.getMessage());
        NullPointerException noUser =
                assertThrows(NullPointerException.class, () -> proxy.getWebUserRole("d", null));
        assertEquals("getWebUserRole: userName is null", noUser.getMessage());
        assertEquals(List.of(), tracedLines());
    }

    @Test
    void aFailingLookupBecomesAJavaExceptionAndReleasesEveryString() {
        assertRaisesCleanly(
                "GetWebUserNameValue",
                2,
                RuntimeException.class,
                "0xC0009999 KelInitialisationDataBase::getWebUserNameValue: injected fault",
                ROLE,
                () -> proxy.getWebUserRole("office", "frank"));
        assertEquals("viewer", proxy.getWebUserRole("office", "frank"));
    }
}
